// report: the driver: a request's sessions files (and the answers files beside
// them) read by how it names them, the page made and written whole.
#include "report.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "person_name.hpp"
#include "record_names.hpp"
#include "report_parts.hpp"
#include "utf8_path.hpp"
#include "whole_file.hpp"

namespace tirrow {

using report_parts::read_file;
using report_parts::without_trailing_separator;

namespace {

// What a report shows, and where it goes when the request names no output.
struct Contents {
    std::vector<ReportSection> sections;
    std::vector<OverviewRow> overview;
    std::vector<FileRead> files_read;
    std::filesystem::path output;
};

// A report of several people opens with a row for each; one person's has none.
std::vector<OverviewRow> overview_of(const std::vector<ReportSection>& sections,
                                     const LocalDateTime& made_at) {
    std::vector<OverviewRow> overview;
    if (sections.size() > 1) {
        for (const ReportSection& section : sections)
            overview.push_back(overview_row(section, made_at));
    }
    return overview;
}

// The files and folders named, read as a folder tree: a section a person
// across devices, or one person's alone.
Contents contents_from(const FolderTree& request, const ReportPeriod& period,
                       const LocalDateTime& made_at) {
    TreeReport tree = tree_report(request.entries, request.sessions_name, made_at, period);
    Contents contents;
    contents.sections = std::move(tree.sections);
    contents.files_read = std::move(tree.files_read);
    if (request.player) {
        std::erase_if(contents.sections, [&](const ReportSection& section) {
            return !section.player || !same_person(section.name, *request.player);
        });
        if (contents.sections.empty()) {
            throw std::runtime_error("no games of a player named \"" + *request.player +
                                     "\" in the files and folders named");
        }
        std::erase_if(contents.files_read, [&](const FileRead& read) {
            return read.player != contents.sections[0].name;
        });
    }
    contents.overview = overview_of(contents.sections, made_at);
    // A folder named first holds the report; a file named first has it beside it.
    std::error_code error;
    // One person's report is named for them (the name is a file's or a
    // folder's, so it holds no separator), beside the report of everyone.
    const std::string name =
        request.player ? "report-" + contents.sections[0].name + ".html" : "report.html";
    const std::filesystem::path& first = request.entries.front();
    contents.output = std::filesystem::is_directory(first, error)
                          ? without_trailing_separator(first) / utf8_path(name)
                          : first.parent_path() / utf8_path(name);
    return contents;
}

// "X_answers.csv" beside "X_sessions.csv", or the page's "…_답변.csv".
bool names_answers(const std::filesystem::path& file) {
    const std::string name = utf8_text(file.filename());
    if (read_record_name(name, {}).kind == RecordKind::answers) return true;
    constexpr std::string_view OWN = "_answers.csv";
    return name.size() > OWN.size() &&
           report_parts::lower(name.substr(name.size() - OWN.size())) == OWN;
}

// Whose a named file is by its name alone, to pair an answers file named with
// the sessions file named for the same player and device.
std::string named_for(const std::filesystem::path& file) {
    const RecordName named = read_record_name(utf8_text(file.filename()), {});
    return named.handed_over ? name_key(named.player) + '\x1f' + named.device : std::string();
}

// A section a sessions file, read as the user named them; the report beside
// the first. An answers file named gives its times to the sessions file named
// beside it or for the same player and device, never a section of its own.
Contents contents_from(const NamedFiles& request, const ReportPeriod& period,
                       const LocalDateTime& made_at) {
    const std::vector<std::filesystem::path>& named = request.files;
    std::vector<std::filesystem::path> files, answers_named;
    for (const auto& file : named) (names_answers(file) ? answers_named : files).push_back(file);
    if (files.empty()) {
        throw std::runtime_error(utf8_text(named.front()) +
                                 ": holds answers only; name the sessions file beside it too");
    }
    const auto same_file = [](const std::filesystem::path& a, const std::filesystem::path& b) {
        std::error_code error;
        return std::filesystem::equivalent(a, b, error);
    };
    Contents contents;
    report_parts::AnswersFileReader reader;
    for (const auto& file : files) {
        ParsedAnswers answers;
        const auto beside = answers_file_beside(file);
        if (!beside.empty()) reader.add(answers, beside);
        const std::string whose = named_for(file);
        for (const auto& more : answers_named) {
            if (!same_file(more, beside) && !whose.empty() && named_for(more) == whose)
                reader.add(answers, more);
        }
        contents.sections.push_back(summarize(utf8_text(file.filename()),
                                              parse_sessions_csv(read_file(file), made_at), answers,
                                              period, made_at));
    }
    contents.output = files.front().parent_path() / "report.html";
    return contents;
}

// A section a person the program names; the report beside its own sessions file.
Contents contents_from(const NamedSources& request, const ReportPeriod& period,
                       const LocalDateTime& made_at) {
    // No game played yet: an empty report of the game's own file says so.
    const std::vector<ReportSource> own = {
        {utf8_text(request.own_sessions_file.filename()), request.own_sessions_file}};
    const std::vector<ReportSource>& sources = request.sources.empty() ? own : request.sources;
    Contents contents;
    for (const ReportSource& source : sources) {
        ReportSection section = source_section(source, made_at, period);
        if (source.only_if_games && section.games == 0 && sources.size() > 1) continue;
        contents.sections.push_back(std::move(section));
    }
    contents.overview = overview_of(contents.sections, made_at);
    contents.output = request.own_sessions_file.parent_path() / "report.html";
    return contents;
}

Contents contents_of(const ReportRequest& request, const LocalDateTime& made_at) {
    return std::visit(
        [&](const auto& read) { return contents_from(read, request.period, made_at); },
        request.read);
}

// Written under another name and moved into place, so an open report is never
// half written; hidden while it is written.
void write_whole(const std::filesystem::path& output, const std::string& text) {
    // Appended: GCC 12 at -O3 warns, wrongly, of an overlapping copy in "." + std::string.
    std::string temporary_name = ".";
    temporary_name += utf8_text(output.filename());
    temporary_name += ".new";
    if (replace_file_durably(output, text, output.parent_path() / utf8_path(temporary_name)))
        throw std::runtime_error(utf8_text(output) + ": cannot be written");
}

}  // namespace

std::filesystem::path write_report(const ReportRequest& request, const LocalDateTime& made_at) {
    const Contents contents = contents_of(request, made_at);
    std::filesystem::path output = request.output.value_or(contents.output);
    std::error_code error;
    // Beside a sessions file not written yet, its folder may not be there either.
    if (!request.output && !output.parent_path().empty())
        std::filesystem::create_directories(output.parent_path(), error);
    const auto absolute = std::filesystem::absolute(output, error);
    if (!error) output = absolute;

    write_whole(output, report_html(report_json_parts(contents.sections, made_at, contents.overview,
                                                      contents.files_read, request.period),
                                    load_report_assets(request.assets_dir)));
    return output;
}

std::string own_sessions_report_json(const std::filesystem::path& own_sessions_file,
                                     const LocalDateTime& made_at, const ReportPeriod& period) {
    // No file yet, or none that can be read: no game to show.
    const std::string text = read_whole_file(own_sessions_file).bytes;
    ParsedAnswers answers;
    if (const auto beside = answers_file_beside(own_sessions_file); !beside.empty())
        report_parts::AnswersFileReader().add(answers, beside);
    return report_json({summarize(utf8_text(own_sessions_file.filename()),
                                  parse_sessions_csv(text, made_at), answers, period, made_at)},
                       made_at, {}, {}, period);
}

}  // namespace tirrow
