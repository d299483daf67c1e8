#include "tool/data/csv_table.h"

#include <unordered_map>

namespace pc {
namespace {

// Reads records one at a time, counting lines.
class record_reader {
 public:
  record_reader(std::istream& in, char delimiter)
      : in_(in), delimiter_(delimiter) {}

  // Reads the next record into fields; returns false at the end of the
  // file (no record), or on an error, which error() then holds.
  bool next(std::vector<std::string>& fields) {
    fields.clear();
    if (in_.peek() == std::char_traits<char>::eof()) return false;
    start_line_ = line_;
    std::string field;
    bool quoted = false;      // inside quotes
    bool was_quoted = false;  // this field began with a quote
    for (;;) {
      const int c = in_.get();
      if (c == std::char_traits<char>::eof()) {
        if (quoted) {
          error_ = {csv_error::kind::unterminated, field_line_, 0, 0};
          return false;
        }
        fields.push_back(std::move(field));
        return true;
      }
      const char ch = static_cast<char>(c);
      if (quoted) {
        if (ch == '"') {
          if (in_.peek() == '"') {
            in_.get();
            field += '"';
          } else {
            quoted = false;
          }
        } else {
          if (ch == '\n') ++line_;
          field += ch;
        }
        continue;
      }
      if (ch == delimiter_) {
        fields.push_back(std::move(field));
        field.clear();
        was_quoted = false;
        continue;
      }
      if (ch == '\n' || (ch == '\r' && in_.peek() == '\n')) {
        if (ch == '\r') in_.get();
        ++line_;
        fields.push_back(std::move(field));
        return true;
      }
      if (ch == '"') {
        if (!field.empty() || was_quoted) {
          error_ = {csv_error::kind::stray_quote, line_, 0, 0};
          return false;
        }
        quoted = was_quoted = true;
        field_line_ = line_;
        continue;
      }
      if (was_quoted) {  // text after a closing quote
        error_ = {csv_error::kind::stray_quote, line_, 0, 0};
        return false;
      }
      field += ch;
    }
  }
  std::size_t start_line() const { return start_line_; }
  const std::optional<csv_error>& error() const { return error_; }

 private:
  std::istream& in_;
  char delimiter_;
  std::size_t line_ = 1;
  std::size_t start_line_ = 1;
  std::size_t field_line_ = 1;
  std::optional<csv_error> error_;
};

}  // namespace

const std::string& csv_table::text_of(std::size_t c, std::uint32_t id) const {
  static const std::string empty;
  return id < text[c].size() ? text[c][id] : empty;
}

std::string spreadsheet_column(std::size_t c) {
  std::string out;
  for (std::size_t n = c + 1; n > 0; n = (n - 1) / 26)
    out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
  return out;
}

csv_result read_csv(std::istream& in, const csv_options& options) {
  record_reader reader(in, options.delimiter);
  std::vector<std::string> fields;
  csv_result out;
  if (!reader.next(fields)) {
    out.error = reader.error().value_or(csv_error{});
    return out;
  }
  csv_table table;
  const std::size_t width = fields.size();
  std::vector<std::unordered_map<std::string, std::uint32_t>> ids(width);
  std::vector<std::uint32_t> unequal(width, 0);  // empty fields so far
  auto add_row = [&](std::vector<std::string>& row, std::size_t line) {
    for (std::size_t c = 0; c < width; ++c) {
      std::uint32_t id;
      if (options.null_unequal && row[c].empty()) {
        // Counted down from the top, so that no interned value meets it.
        id = 0xFFFFFFFFu - unequal[c]++;
      } else {
        const auto [at, added] =
            ids[c].emplace(row[c], static_cast<std::uint32_t>(ids[c].size()));
        id = at->second;
        if (added) table.text[c].push_back(std::move(row[c]));
      }
      table.value[c].push_back(id);
    }
    table.line_of_row.push_back(line);
  };
  table.value.resize(width);
  table.text.resize(width);
  if (options.header) {
    table.columns = std::move(fields);
  } else {
    for (std::size_t c = 0; c < width; ++c)
      table.columns.push_back(spreadsheet_column(c));
    add_row(fields, reader.start_line());
  }
  while (reader.next(fields)) {
    // An empty line is one empty field: skipped, as a blank line.
    if (fields.size() == 1 && fields[0].empty() && width != 1) continue;
    if (fields.size() != width) {
      out.error = {csv_error::kind::ragged, reader.start_line(), fields.size(),
                   width};
      return out;
    }
    add_row(fields, reader.start_line());
  }
  if (reader.error()) {
    out.error = *reader.error();
    return out;
  }
  out.table = std::move(table);
  return out;
}

}  // namespace pc
