// command_line: the program's arguments read into one job.
#include "command_line.hpp"

#include "utf8_path.hpp"

namespace tirrow {

// Expects the arguments without the program's own name. No arguments mean play, and the first
// mistake found ends the reading with its message.
Command parse_command_line(const std::vector<std::string>& args) {
    if (args.empty()) return PlayCommand{};
    if (args[0] != "--report") {
        return CommandError{
            "unknown option " + args[0] +
            " (the only option is --report [FILE.csv ...] [--player NAME] [-o OUT.html] [--open])"};
    }
    ReportCommand report;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "-o" || arg == "--output") {
            // The value is whatever argument comes next, even one that begins with a dash; ++k
            // below steps over it so that it is not read again as an option.
            if (k + 1 >= args.size())
                return CommandError{arg + " needs the name of the HTML file to write"};
            if (report.output) return CommandError{"only one " + arg + " may be given"};
            report.output = utf8_path(args[++k]);
        } else if (arg == "--player") {
            if (k + 1 >= args.size()) return CommandError{"--player needs the name of a player"};
            if (report.player) return CommandError{"only one --player may be given"};
            report.player = args[++k];
        } else if (arg == "--open") {
            report.open = true;
        } else if (arg == "--") {
            // Everything after "--" is a file, so names that begin with a dash can be given. This
            // uses up k, which ends the outer loop too.
            for (++k; k < args.size(); ++k) report.files.push_back(utf8_path(args[k]));
        } else if (!arg.empty() && arg[0] == '-') {
            return CommandError{"unknown option " + arg + " for --report"};
        } else {
            report.files.push_back(utf8_path(arg));
        }
    }
    // Checked only after all arguments are read, so the order of --player and the files makes no
    // difference.
    if (report.player && !report.files.empty())
        return CommandError{"--player reports a player of this copy, not files named beside it"};
    return report;
}

}  // namespace tirrow
