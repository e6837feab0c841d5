// Writes the files the benchmarks open, the same bytes on every run:
//   mission20.map    400,000 lines, about 20 MB, CR LF breaks
//   mission200.map   4,000,000 lines, about 200 MB
//   small100.map     100 lines of the same kind
//   library/Allperemen.txt  10,000 completion entries, 26 templates (block 1
//                    holds 50 lines), 1,000 free structures
//   folder/          10,000 small mission files and big.map of 1 MB
//   longline.map     the lines of a 10 MB mission joined into one line
//   shortlines.map   the same bytes broken every 50 bytes
//   mission1000.map  20,000,000 lines, about 1 GB, only with --huge
// Every mission file ends in a line holding "quartz lantern meridian", which no
// other line holds.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// xorshift64*: the same sequence on every platform and library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t state_;
};

const std::vector<std::string> kWords = {
    "alpha", "escort", "station", "convoy",  "patrol", "beacon", "fighter", "cruiser",
    "sector", "shield", "target",  "waypoint", "pirate", "cargo", "nebula",  "orbit",
    "signal", "relay",  "hangar",  "frigate",  "drone",  "mine",  "comet",   "outpost"};
const std::vector<std::string> kKeys = {"Model", "Team", "Position", "Rotation", "Speed",
                                        "Shield", "Hull", "Pilot",   "Goal",     "Target"};
const std::vector<std::string> kKinds = {"Ship", "Path", "Beacon", "Trigger", "Objective",
                                         "Camera", "Dialog", "Team"};

std::string word(Random& r) { return kWords[size_t(r.below(int(kWords.size())))]; }

// One line of mission code; `depth` tracks the braces so that blocks nest the
// way real missions do.
std::string missionLine(Random& r, int& depth)
{
    const std::string indent(size_t(depth), '\t');
    const int pick = r.below(100);
    if (depth == 0 || (depth < 2 && pick < 8)) {
        ++depth;
        return indent + kKinds[size_t(r.below(int(kKinds.size())))] + " \"" + word(r) +
               std::to_string(r.below(1000)) + "\" {";
    }
    if (pick < 20) {
        --depth;
        return indent.substr(1) + "}";
    }
    if (pick < 30) return indent + "// " + word(r) + " " + word(r) + " " + word(r) + " " + word(r);
    if (pick < 36) {
        // Messages carry the odd accented letter, as translated missions do.
        std::string text = word(r) + " " + word(r);
        if (r.below(4) == 0) text += " caf\xE9";
        return indent + "Message(\"" + text + "\");";
    }
    if (pick < 42) return indent + "Wait(" + std::to_string(r.below(120)) + ");";
    if (pick < 48)
        return indent + "WaitUntil(Distance(Player, \"" + word(r) + "\") < " +
               std::to_string(r.below(5000)) + ");";
    const std::string& key = kKeys[size_t(r.below(int(kKeys.size())))];
    if (key == "Position" || key == "Rotation")
        return indent + key + " = " + std::to_string(r.below(20000) - 10000) + ", " +
               std::to_string(r.below(2000) - 1000) + ", " +
               std::to_string(r.below(20000) - 10000) + ";";
    return indent + key + " = \"" + word(r) + "_" + std::to_string(r.below(100)) + "\";";
}

constexpr const char* kLastLine = "// the end: quartz lantern meridian";

// Most lines carry a note after the code; notes come as long as it takes to
// keep the file on its average line length.
void addNote(Random& r, std::string& line)
{
    if (line.back() == '{' || line.back() == '}') return;
    line += "  //";
    for (int n = 3 + r.below(7); n > 0; --n) {
        line += ' ';
        line += word(r);
    }
}

// `lines` lines of about `averageLength` bytes each, breaks included.
void writeMission(const std::filesystem::path& path, long long lines, long long averageLength,
                  std::uint64_t seed)
{
    std::ofstream out(path, std::ios::binary);
    Random r(seed);
    int depth = 0;
    long long written = 0;
    std::string chunk;
    for (long long i = 0; i + 1 < lines; ++i) {
        std::string line = missionLine(r, depth);
        if (written + (long long)line.size() + 2 < (i + 1) * averageLength)
            addNote(r, line);
        written += (long long)line.size() + 2;
        chunk += line;
        chunk += "\r\n";
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk << kLastLine;
}

void writeLibrary(const std::filesystem::path& path)
{
    std::ofstream out(path, std::ios::binary);
    Random r(42);
    out << "Template library for the benchmarks: 10,000 entries, 1,000 free structures.\r\n";
    out << "id_0\r\n";
    for (int k = 0; k < 10000; ++k) {
        const std::string name =
            kKinds[size_t(k % int(kKinds.size()))] + word(r) + std::to_string(k);
        if (k % 3 == 0)
            out << name << "(_@\\COLOR{clNavy}" << name << "\\COLOR{clGray}(" << word(r) << ")\r\n";
        else if (k % 3 == 1)
            out << name << " _@\\STYLE{+B}" << name << "\\STYLE{-B} " << word(r) << "\r\n";
        else
            out << name << "\r\n";
    }
    out << "0_id\r\n";
    for (int id = 1; id <= 26; ++id) {
        out << "id_" << id << "\r\n";
        const int lines = id == 1 ? 50 : 8 + id % 5;
        int depth = 0;
        for (int k = 0; k < lines; ++k) out << missionLine(r, depth) << "\r\n";
        out << id << "_id\r\n";
    }
    out << "_nontemplates_\r\n1000\r\n";
    for (int id = 100; id < 1100; ++id) {
        out << "id_" << id << "\r\n";
        int depth = 0;
        for (int k = 0; k < 8; ++k) out << missionLine(r, depth) << "\r\n";
        out << id << "_id\r\n";
    }
}

void writeFolder(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (int k = 0; k < 10000; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "m%05d.map", k);
        writeMission(folder / name, 4 + k % 7, 50, std::uint64_t(1000 + k));
    }
    writeMission(folder / "big.map", (1 << 20) / 50, 50, 99);
}

}  // namespace

// A data dump pasted in: mission code with its breaks taken out, and the
// same bytes in short lines for comparison.
void writeLongLine(const std::filesystem::path& longPath, const std::filesystem::path& shortPath)
{
    Random r(5);
    int depth = 0;
    std::string text;
    while (text.size() < 10000000) {
        std::string line = missionLine(r, depth);
        addNote(r, line);
        text += line;
        text += ' ';
    }
    text.resize(10000000);
    std::ofstream(longPath, std::ios::binary) << text;
    std::ofstream out(shortPath, std::ios::binary);
    for (size_t at = 0; at < text.size(); at += 50) out << text.substr(at, 50) << "\r\n";
}

int main(int argc, char* argv[])
{
    const bool huge = argc == 3 && std::string(argv[2]) == "--huge";
    if (argc != 2 && !huge) {
        std::cerr << "usage: make_bench_files <folder> [--huge]\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::filesystem::create_directories(root / "library");
    writeMission(root / "mission20.map", 400000, 50, 1);
    writeMission(root / "mission200.map", 4000000, 50, 2);
    writeMission(root / "small100.map", 100, 50, 3);
    writeLibrary(root / "library" / "Allperemen.txt");
    writeFolder(root / "folder");
    writeLongLine(root / "longline.map", root / "shortlines.map");
    if (huge) writeMission(root / "mission1000.map", 20000000, 50, 4);
    return 0;
}
