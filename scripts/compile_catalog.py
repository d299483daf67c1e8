#!/usr/bin/env python3
"""Compiles a gettext catalog (po/LANG.po) into a C++ table for tool/text/catalog.h.

  compile_catalog.py po/hu.po NAME OUT.cc

writes `const catalog NAME` with the translated entries sorted by msgid byte
for byte. Fuzzy and untranslated entries are left out, so the source text
stands for them. The table is compiled in, so the executables and the page
need no catalog file at run time, and the same table serves Linux, Windows
and the browser. Only Plural-Forms "nplurals=2; plural=(n != 1);" is
understood, the form that tool/text/messages.cc applies.
"""

import ast
import sys

PLURAL_FORMS = "nplurals=2; plural=(n != 1);"


def entries(path):
    """Yields each entry as a dict of its keywords and a set of its flags."""
    entry, flags, key = {}, set(), None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for line in lines + [""]:
        line = line.strip()
        if not line:
            if entry:
                yield entry, flags
            entry, flags, key = {}, set(), None
        elif line.startswith("#,"):
            flags.update(flag.strip() for flag in line[2:].split(","))
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            entry[key] += ast.literal_eval(line)
        else:
            key, _, value = line.partition(" ")
            entry[key] = ast.literal_eval(value)


def literal(text):
    """text as a C++ string literal of its UTF-8 bytes."""
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif c == "\n":
            out.append("\\n")
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append("\\%03o" % byte)
    return '"' + "".join(out) + '"'


def main():
    po, name, output = sys.argv[1:4]
    table = []
    for entry, flags in entries(po):
        msgid = entry.get("msgid")
        if msgid is None:
            sys.exit("%s: an entry without msgid" % po)
        if msgid == "":
            header = entry.get("msgstr", "")
            forms = [l for l in header.split("\n")
                     if l.startswith("Plural-Forms:")]
            if not forms or forms[0].split(":", 1)[1].strip() != PLURAL_FORMS:
                sys.exit("%s: Plural-Forms must be %r" % (po, PLURAL_FORMS))
            continue
        if "fuzzy" in flags:
            continue
        if "msgid_plural" in entry:
            forms = [entry.get("msgstr[0]", ""), entry.get("msgstr[1]", "")]
            if not all(forms):
                continue
        else:
            forms = [entry.get("msgstr", "")]
            if not forms[0]:
                continue
        table.append((msgid.encode("utf-8"), msgid, forms))
    table.sort()
    for a, b in zip(table, table[1:]):
        if a[0] == b[0]:
            sys.exit("%s: msgid %r twice" % (po, a[1]))
    with open(output, "w", encoding="utf-8") as f:
        f.write("// Generated from %s by scripts/compile_catalog.py.\n"
                % po.replace("\\", "/").split("/")[-1])
        f.write('#include "tool/text/catalog.h"\n\nnamespace pc {\nnamespace {\n\n')
        f.write("const catalog_entry kEntries[] = {\n")
        for _, msgid, forms in table:
            second = literal(forms[1]) if len(forms) > 1 else "nullptr"
            f.write("    {%s,\n     {%s,\n      %s}},\n"
                    % (literal(msgid), literal(forms[0]), second))
        if not table:
            f.write('    {"", {"", nullptr}},\n')
        f.write("};\n\n}  // namespace\n\n")
        f.write("const catalog %s{kEntries, %d};\n\n}  // namespace pc\n"
                % (name, len(table)))


if __name__ == "__main__":
    main()
