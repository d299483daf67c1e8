#include "tool/data/csv_table.h"

#include <unordered_map>

namespace pc {
namespace {

// Reads records one at a time, counting lines.
class record_reader {
 public:
  // Drops a UTF-8 byte-order mark at the start (what a spreadsheet's "CSV
  // UTF-8" writes): byte_order_mark() then says so.
  record_reader(std::istream& in, char delimiter)
      : in_(in), delimiter_(delimiter) {
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    while (pending_.size() < 3 &&
           in_.peek() == static_cast<unsigned char>(kMark[pending_.size()]))
      pending_ += static_cast<char>(in_.get());
    byte_order_mark_ = pending_.size() == 3;
    if (byte_order_mark_) pending_.clear();
  }

  // Reads the next record into fields, skipping empty lines (a line end
  // with nothing before it; a quoted empty field is a record); returns
  // false at the end of the file (no record), or on an error, which
  // error() then holds.
  bool next(std::vector<std::string>& fields) {
    for (;;) {
      fields.clear();
      if (peek() == std::char_traits<char>::eof()) return false;
      if (peek() == '\n') {
        get();
        ++line_;
        continue;
      }
      if (peek() == '\r') {
        get();
        if (peek() == '\n') {
          get();
          ++line_;
          continue;
        }
        // A lone carriage return is a byte of the first field.
        return read_record(fields, "\r");
      }
      return read_record(fields, "");
    }
  }
  std::size_t start_line() const { return start_line_; }
  const std::optional<csv_error>& error() const { return error_; }
  bool byte_order_mark() const { return byte_order_mark_; }

 private:
  // The bytes held back while looking for the byte-order mark come first.
  int peek() {
    return pending_.empty() ? in_.peek()
                            : static_cast<unsigned char>(pending_.front());
  }
  int get() {
    if (pending_.empty()) return in_.get();
    const auto c = static_cast<unsigned char>(pending_.front());
    pending_.erase(0, 1);
    return c;
  }

  // One record, whose first bytes, already read, are `field`.
  bool read_record(std::vector<std::string>& fields, std::string field) {
    start_line_ = line_;
    bool quoted = false;      // inside quotes
    bool was_quoted = false;  // this field began with a quote
    for (;;) {
      const int c = get();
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
          if (peek() == '"') {
            get();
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
      if (ch == '\n' || (ch == '\r' && peek() == '\n')) {
        if (ch == '\r') get();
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
  std::istream& in_;
  char delimiter_;
  std::string pending_;
  bool byte_order_mark_ = false;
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
  table.byte_order_mark_dropped = reader.byte_order_mark();
  while (reader.next(fields)) {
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
