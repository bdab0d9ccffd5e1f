#pragma once

// The splitting of a sequence that finds its way back to the records after
// damaged bytes. Every record the library's writers write begins with the same
// bytes, its envelope up to the class's name, and a record the readers accept
// holds them nowhere else: so a record cut short, a head that no longer says
// where its item ends, a line that lost its feed, all end at the next
// envelope, and the record that begins there is read as it stands. Each
// record is marked (RecordFormat.h's Mark) with how its bytes were told apart.

#include "app/house/RecordFormat.h"

#include <string_view>

namespace house_tool {

// The JSON Lines records at the start of `pending`: each line, up to and with
// its feed, or up to an envelope inside it; a line longer than the readers
// take is damage up to the next line or envelope.
[[nodiscard]] Split SplitLinesAtEnvelopes(std::string_view pending, bool atEnd, SplitFrom from,
                                          std::string_view envelope);

// The CBOR items at the start of `pending`: each item whose end its heads
// give, up to an envelope inside it; an item whose end cannot be found, or
// that is longer than the readers take, is damage up to the next envelope.
[[nodiscard]] Split SplitItemsAtEnvelopes(std::string_view pending, bool atEnd, SplitFrom from,
                                          std::string_view envelope);

} // namespace house_tool
