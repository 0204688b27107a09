/*
 * Implements the byte-counted, 1-based text helpers and the bar split over code page 936 text.
 */
#include "app/base/Text.h"

#include "app/base/Fatal.h"

int32_t ByteLength(const Text& text) { return static_cast<int32_t>(text.size()); }

Text Substring(const Text& text, int32_t position, int32_t count) {
    int32_t length = ByteLength(text);
    // Substring("abc", 2, 5) gives "bc", as substr cuts the count at the end; position 4 gives the
    // empty text.
    if (position < 1 || position > length || count < 1) return Text();
    return text.substr(position - 1, count);
}

Text LeftPart(const Text& text, int32_t n) { return Substring(text, 1, n); }

int32_t ByteValue(const Text& text) {
    // Through signed char, so a first byte of 0xB0 gives -80.
    return text.empty() ? 0 : static_cast<int32_t>(static_cast<signed char>(text[0]));
}

Text Join(const Text& first, const Text& second) { return first + second; }

const Text& TextArray::At(int32_t index) const {
    if (index < 1 || index > Count()) {
        FatalMessage message;
        message.Append("TextArray index ").AppendNumber(index).Append(" outside 1..").AppendNumber(Count());
        FatalError(message.Chars());
    }
    return elements_[index - 1];
}

TextArray SplitAtBar(const Text& text) {
    std::vector<Text> segments;
    const size_t length = ByteLength(text);
    size_t start = 0;
    size_t at = 0;
    while (at < length) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        // A second byte can be 0x7C, the "|" byte, so two-byte characters are skipped whole;
        // "a|b|" still gives "a" and "b".
        if (byte >= 0x80) {
            if (at + 1 >= length) break;  // a lone first byte stays in the last segment
            at += 2;
            continue;
        }
        if (byte == '|') {
            segments.push_back(text.substr(start, at - start));
            start = at + 1;
        }
        ++at;
    }
    // Only a remaining tail is added, so "a|" gives one element and the empty text none.
    if (start < length) segments.push_back(text.substr(start, length - start));
    return TextArray(std::move(segments));
}
