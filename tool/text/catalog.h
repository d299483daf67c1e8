// The compiled message catalogs that tr and tr_n look texts up in, one per
// language besides English. scripts/compile_catalog.py writes each from its
// po/LANG.po at build time.
#ifndef PRESERVATION_TOOL_TEXT_CATALOG_H_
#define PRESERVATION_TOOL_TEXT_CATALOG_H_

#include <cstddef>

namespace pc {

// One translated text: forms[0] alone, or for a text that counts, the form
// for each plural index of the language's Plural-Forms.
struct catalog_entry {
  const char* msgid;
  const char* forms[2];
};

// A language's entries, sorted by msgid byte for byte (as std::strcmp
// orders them), for binary search.
struct catalog {
  const catalog_entry* entries;
  std::size_t size;
};

// Hungarian, from po/hu.po; Plural-Forms nplurals=2, plural=(n != 1).
extern const catalog kHungarianCatalog;

}  // namespace pc

#endif  // PRESERVATION_TOOL_TEXT_CATALOG_H_
