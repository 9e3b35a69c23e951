#pragma once
// The command line of every benchmark program, read one way: positional
// arguments first (the program folder), then "--name value" options.
// "--help" prints the usage; an argument that looks like an option but is
// none of the program's own, an option without its value or a positional
// argument too many ends the program with its usage before anything is
// written anywhere -- a mistyped option must not become a folder that fills
// with hundreds of megabytes.

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

struct TBenchCommand {
    const char* usage;         // the usage, one or more lines without the final newline
    QStringList options;       // the "--name value" options the program takes
    int positional = 1;        // the most positional arguments (the folder first)
    int required = 0;          // the fewest
};

struct TBenchCommandLine {
    QStringList positional;
    QMap<QString, QString> options;
};

[[noreturn]] inline void BenchUsage(const TBenchCommand& cmd, const QString& fault)
{
    if (fault.isEmpty()) {
        std::printf("usage: %s\n", cmd.usage);
        std::exit(0);
    }
    std::fprintf(stderr, "%s\nusage: %s\n", qPrintable(fault), cmd.usage);
    std::exit(2);
}

inline bool BenchLooksLikeOption(const QString& arg)
{
    return arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
}

// The arguments after the program name, read as cmd describes them.
inline TBenchCommandLine BenchCommandLine(const QStringList& args, const TBenchCommand& cmd)
{
    TBenchCommandLine line;
    for (const QString& a : args)
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            BenchUsage(cmd, QString());
    int i = 0;
    while (i < args.size() && !BenchLooksLikeOption(args.at(i))) {
        if (line.positional.size() == cmd.positional)
            BenchUsage(cmd, QStringLiteral("unexpected argument: ") + args.at(i));
        line.positional << args.at(i++);
    }
    while (i < args.size()) {
        const QString name = args.at(i++);
        if (!BenchLooksLikeOption(name))
            BenchUsage(cmd, QStringLiteral("unexpected argument: ") + name);
        if (!cmd.options.contains(name))
            BenchUsage(cmd, QStringLiteral("unknown option: ") + name);
        if (i >= args.size() || BenchLooksLikeOption(args.at(i)))
            BenchUsage(cmd, QStringLiteral("option without its value: ") + name);
        line.options[name] = args.at(i++);
    }
    if (line.positional.size() < cmd.required)
        BenchUsage(cmd, QStringLiteral("missing argument"));
    return line;
}

inline TBenchCommandLine BenchCommandLine(const QCoreApplication& app, const TBenchCommand& cmd)
{
    return BenchCommandLine(app.arguments().mid(1), cmd);
}
