// The text form of a hive: a header line, then each key in brackets followed by its values,
// one a line, with every byte outside printable ASCII escaped so the file stays plain text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Hive.h"

namespace registry {

// The first line of every file, so a foreign or damaged file is recognised.
inline constexpr std::string_view kHiveHeader = "QUILLMONT REGISTRY 1";

// The text as FormatHive writes it, or as an editor may leave it: blank lines, no final
// newline, CRLF line ends, spaces and tabs at a line's end, a key listed again (its values join
// the first listing) and a value name given again in any listing of its key (the first value
// stays). Null for anything else, with the number of the first damaged line (from 1, the
// header) in `damagedLine`; nothing else is guessed, so a CR inside a line, as in a file with
// CR alone for its line ends, damages it. Parents a file leaves out are added.
std::optional<Hive> ParseHive(std::string_view text, int* damagedLine = nullptr);
// What a damaged text still holds: the values of every line that reads, in a hive that
// FormatHive writes as before. A damaged line is dropped, and so are the values below a damaged
// key line up to the next key. `damagedLine` gets the first damaged line, or 0 when none.
Hive ReadHive(std::string_view text, int* damagedLine);
std::string FormatHive(const Hive& hive);

}  // namespace registry
