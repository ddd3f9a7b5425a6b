// csv: the CSV text of the sessions file, written and read.
//
//  [X] csv_row: fields joined by commas, quoted only where needed, ended by CR LF
//  [X] read_csv_record: one record of any text (LF, CR LF or a lone CR, quoted
//      fields holding commas, quotes and line breaks), with where it ends and
//      what, if anything, is wrong with it
//
// Plain C++ with no SDL: the session logger writes with it, the report reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tirrow {

// Fields joined by commas, quoted only where needed, ended by CR LF.
std::string csv_row(const std::vector<std::string>& fields);

struct CsvRecord {
    enum class Fault {
        none,
        unclosed_quote,    // a quoted field runs to the end, or past the line limit
        text_after_quote,  // a field goes on after its closing quote
    };

    std::vector<std::string> fields;
    std::size_t end = 0;             // where the next record begins
    std::size_t first_line_end = 0;  // where the line after the record's first begins
    std::size_t lines = 1;           // physical lines the record spans
    Fault fault = Fault::none;

    bool well_formed() const { return fault == Fault::none; }
};

// The record that begins at text[start]. A quoted field may hold line breaks,
// but a record that would span more than max_lines lines is an unclosed quote:
// a stray quote then cannot swallow the rows after it. A record with an
// unclosed quote ends at its first line's end.
CsvRecord read_csv_record(std::string_view text, std::size_t start, std::size_t max_lines);

}  // namespace tirrow
