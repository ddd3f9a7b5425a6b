// csv: the sessions file's CSV text, written and read.
#include "csv.hpp"

namespace tirrow {

std::string csv_row(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            row += ',';
        }
        const std::string& field = fields[i];
        if (field.find_first_of(",\"\r\n") == std::string::npos) {
            row += field;
            continue;
        }
        row += '"';
        for (char c : field) {
            if (c == '"') {
                row += '"';
            }
            row += c;
        }
        row += '"';
    }
    row += "\r\n";
    return row;
}

namespace {

// Moves past one line end (CR LF, LF or a lone CR) at text[i], if there is one.
bool skip_line_end(std::string_view text, std::size_t& i) {
    if (i >= text.size()) return false;
    if (text[i] == '\r') {
        ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        return true;
    }
    if (text[i] == '\n') {
        ++i;
        return true;
    }
    return false;
}

std::size_t next_line_start(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    skip_line_end(text, i);
    return i;
}

}  // namespace

CsvRecord read_csv_record(std::string_view text, std::size_t start, std::size_t max_lines) {
    CsvRecord record;
    record.first_line_end = next_line_start(text, start);
    // A sessions row has a dozen fields.
    record.fields.reserve(16);
    record.fields.emplace_back();
    std::size_t i = start;
    while (true) {
        std::string& field = record.fields.back();
        if (i < text.size() && text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                const char c = text[i];
                if (c == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (c == '\r' || c == '\n') {
                    if (++record.lines > max_lines) break;
                }
                field += c;
                ++i;
            }
            if (!closed) {
                record.fault = CsvRecord::Fault::unclosed_quote;
                record.end = record.first_line_end;
                return record;
            }
            // Text after the closing quote belongs to no field.
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                record.fault = CsvRecord::Fault::text_after_quote;
                ++i;
            }
        } else {
            // An unquoted field is taken whole, not a character at a time.
            const std::size_t from = i;
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
            field.append(text.substr(from, i - from));
        }
        if (i < text.size() && text[i] == ',') {
            ++i;
            record.fields.emplace_back();
            continue;
        }
        skip_line_end(text, i);
        record.end = i;
        return record;
    }
}

}  // namespace tirrow
