// A table read from CSV (RFC 4180): fields separated by a delimiter, a
// field in double quotes holding delimiters, quotes (doubled) and line
// breaks, records ending in LF or CR LF. Values are compared byte for byte
// and kept as small integers per column. Never prints.
#ifndef PRESERVATION_TOOL_DATA_CSV_TABLE_H_
#define PRESERVATION_TOOL_DATA_CSV_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace pc {

struct csv_options {
  char delimiter = ',';
  // Whether the first record names the columns; otherwise they are named
  // A, B, ..., Z, AA, AB, ... as a spreadsheet does.
  bool header = true;
  // Whether no two empty fields agree, as SQL's NULL: each gets a value of
  // its own. Otherwise an empty field is a value like any other.
  bool null_unequal = false;
};

// The rows of a table, a column at a time: value[c][r] is row r's value in
// column c, a small integer equal for two rows exactly when their fields'
// bytes are.
struct csv_table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::uint32_t>> value;
  // The line of the file each row starts on (1-based; the header, when
  // there is one, is line 1).
  std::vector<std::size_t> line_of_row;
  // The bytes of each column's values, by id; an empty field that agrees
  // with no other (csv_options::null_unequal) has an id past them.
  std::vector<std::vector<std::string>> text;
  // Whether the file began with a UTF-8 byte-order mark, which was dropped.
  bool byte_order_mark_dropped = false;
  std::size_t rows() const { return line_of_row.size(); }
  // The bytes of column c's value id.
  const std::string& text_of(std::size_t c, std::uint32_t id) const;
};

// Why a file is not a table.
struct csv_error {
  enum class kind {
    ragged,        // a record with another number of fields than the first
    unterminated,  // a quoted field that the file ends inside
    stray_quote,   // a quote inside an unquoted field, or after a closing one
    no_columns,    // an empty file
  };
  kind what = kind::no_columns;
  std::size_t line = 0;      // where the record or field starts
  std::size_t fields = 0;    // ragged: the record's number of fields
  std::size_t expected = 0;  // ragged: the first record's
};

struct csv_result {
  std::optional<csv_table> table;
  csv_error error;  // when there is no table
};

// Reads in to its end. A last record without a line break counts; empty
// lines (nothing before the line end, not even a quoted empty field) are
// skipped wherever they stand, and a UTF-8 byte-order mark at the start is
// dropped.
csv_result read_csv(std::istream& in, const csv_options& options = {});

// The spreadsheet name of column c: A, ..., Z, AA, ...
std::string spreadsheet_column(std::size_t c);

}  // namespace pc

#endif  // PRESERVATION_TOOL_DATA_CSV_TABLE_H_
