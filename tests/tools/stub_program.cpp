// A stand-in for the game and for a second window of the editor: it writes
// the folder it was started in, each argument in brackets, and the cascade
// variable when it is set, one to a line, to record.txt beside itself.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Paths as Qt writes them, with "/".
std::string forward(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}
#endif

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    std::string self, folder;
    std::vector<std::string> arguments;
#ifdef _WIN32
    wchar_t buffer[32768];
    GetModuleFileNameW(nullptr, buffer, 32768);
    self = forward(utf8(buffer));
    GetCurrentDirectoryW(32768, buffer);
    folder = forward(utf8(buffer));
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; i < count; ++i) arguments.push_back(utf8(wide[i]));
    LocalFree(wide);
#else
    self = argv[0];
    std::vector<char> buffer(65536);
    if (getcwd(buffer.data(), buffer.size())) folder = buffer.data();
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
#endif
    const std::string record = self.substr(0, self.find_last_of('/')) + "/record.txt";
    {
        std::ofstream out(record + ".tmp", std::ios::binary);
        out << folder << '\n';
        for (const std::string& argument : arguments) out << '[' << argument << "]\n";
        if (const char* from = std::getenv("JOVEDIT_CASCADE_FROM")) out << "from " << from << '\n';
        if (!out.flush()) return 1;
    }
    std::remove(record.c_str());
    return std::rename((record + ".tmp").c_str(), record.c_str()) == 0 ? 0 : 1;
}
