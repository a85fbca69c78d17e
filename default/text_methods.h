// The text methods of System, on CP932 byte strings. They count and cut
// bytes, never characters: a cut may fall inside a double-byte character.
#pragma once

#include <cstdint>

#include "contract/value.h"

namespace rv::default_plugin {

// `original` itself (of any type) when its text fits in `limit` bytes
// (unsigned comparison, so a negative limit never shortens); otherwise the
// first bytes of the text followed by "...".
Value TextOmitted(const Value& original, int32_t limit);
// Length in bytes of the value's text.
int32_t TextLength(Value text);
// The text after the first ".", or Integer 0 when there is none.
Value FileType(Value name);
// True when `text` starts with `prefix`, ASCII letters compared without
// regard to case and every other byte exactly.
bool StartsWithIgnoringCase(Value text, Value prefix);
// The text from byte `offset` on.
Value ShiftChar(Value text, int32_t offset);

}  // namespace rv::default_plugin
