#pragma once

#include <string>
#include <string_view>

// A model's answer arrives as token pieces of raw bytes. A piece may end inside a character
// (the next piece completes it), but a broken sequence in the middle makes the whole answer
// unreadable to the chat format's parser, so broken sequences become U+FFFD as they arrive.
namespace Utf8Repair {

// Appends `piece` to `text`. `settled` is how much of `text` is known to be whole UTF-8; it
// advances over what the piece completes, short of an unfinished character at the end.
void append(std::string& text, size_t& settled, std::string_view piece);

}
