#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets (or, with no value, removes) an environment variable for the scope and
// puts back what was there before.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : name_(name), hadOld_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    explicit ScopedEnvironment(const char* name)
        : name_(name), hadOld_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qunsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (hadOld_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    bool hadOld_;
    QByteArray old_;
};
