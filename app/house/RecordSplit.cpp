#include "app/house/RecordSplit.h"

#include "app/house/CborItems.h"
#include "model/Cbor.h"
#include "model/JsonText.h"

#include <algorithm>
#include <cstddef>

namespace house_tool {

namespace {

constexpr std::size_t none = std::string_view::npos;

// Bytes that hold no record, after the damaged one they go on from.
constexpr Mark debris{true, false, true};

// The same mark, for bytes that end where the form ends no record.
Mark CutShort(Mark mark) noexcept
{
    mark.cutShort = true;
    return mark;
}

// The bytes at hand, split from their start: the records found so far, and
// the next envelope, searched for once for all the records before it.
class CSplitter {
public:
    CSplitter(std::string_view pending, bool atEnd, SplitFrom from,
              std::string_view envelope) noexcept
        : m_pending(pending), m_envelope(envelope), m_bAtEnd(atEnd)
    {
        m_split.next = from;
    }

    [[nodiscard]] std::string_view Pending() const noexcept { return m_pending; }
    [[nodiscard]] std::string_view Envelope() const noexcept { return m_envelope; }
    [[nodiscard]] bool AtEnd() const noexcept { return m_bAtEnd; }
    [[nodiscard]] std::size_t At() const noexcept { return m_nAt; }
    [[nodiscard]] bool Done() const noexcept { return m_nAt == m_pending.size(); }
    [[nodiscard]] SplitFrom From() const noexcept { return m_split.next; }
    void MoveTo(SplitFrom from) noexcept { m_split.next = from; }

    // Where the first whole envelope at or after `from` begins; `none` where
    // there is none in the bytes at hand.
    std::size_t EnvelopeFrom(std::size_t from)
    {
        if (from < m_nSearchedFrom || (m_nEnvelope != none && m_nEnvelope < from)) {
            m_nEnvelope = m_pending.find(m_envelope, from);
            m_nSearchedFrom = from;
        }
        return m_nEnvelope;
    }

    // A record from where the last one ended up to `end`.
    void Add(std::size_t end, Mark mark)
    {
        m_split.ends.push_back(end);
        m_split.marks.push_back(mark);
        m_nAt = end;
    }

    // The bytes from here on are damage, as far as the bytes at hand tell:
    // all of them at the end of the file, else all but those at their end that
    // may begin an envelope (none before `lowest`), which the bytes still to
    // come may complete.
    void DamageToEnd(std::size_t lowest, Mark mark)
    {
        std::size_t end = m_pending.size();
        if (!m_bAtEnd) {
            std::size_t begun = std::min(m_envelope.size() - 1, end - lowest);
            while (begun > 0 && m_pending.substr(end - begun) != m_envelope.substr(0, begun)) {
                --begun;
            }
            end -= begun;
            MoveTo(SplitFrom::insideDamage);
        }
        if (end > m_nAt) {
            Add(end, mark);
        }
    }

    [[nodiscard]] Split Take() noexcept { return std::move(m_split); }

private:
    std::string_view m_pending;
    std::string_view m_envelope;
    bool m_bAtEnd;
    Split m_split;
    std::size_t m_nAt = 0;
    std::size_t m_nSearchedFrom = none;
    std::size_t m_nEnvelope = none;
};

// Inside damage: up to `end`, the next record's start, where it is in sight;
// true when it is.
bool DamageUpTo(CSplitter& splitter, std::size_t end, SplitFrom next)
{
    if (end == none) {
        splitter.DamageToEnd(splitter.At(), debris);
        return false;
    }
    if (end > splitter.At()) {
        splitter.Add(end, debris);
    }
    splitter.MoveTo(next);
    return true;
}

// The line at the splitter's place, up to its feed or an envelope inside it;
// false where the bytes at hand do not say where it ends.
bool TakeLine(CSplitter& splitter)
{
    const std::size_t at = splitter.At();
    const std::size_t feed = splitter.Pending().find('\n', at);
    const std::size_t lineEnd = feed == none ? none : feed + 1;
    if (splitter.From() == SplitFrom::insideDamage) {
        const std::size_t envelope = splitter.EnvelopeFrom(at);
        const std::size_t end = std::min(lineEnd, envelope);
        return DamageUpTo(splitter, end,
                          end == envelope ? SplitFrom::insideLine : SplitFrom::recordStart);
    }
    // A line that does not open an object, as every document does, may be
    // the debris of the damaged record before it.
    const std::size_t opening = splitter.Pending().find_first_not_of(" \t\r", at);
    const bool opens = opening < lineEnd && opening < splitter.Pending().size() &&
                       splitter.Pending()[opening] == splitter.Envelope().front();
    const Mark mark{false, opens, splitter.From() == SplitFrom::insideLine};
    // An envelope inside the line begins the next record: the bytes before
    // it are what is left of a damaged one.
    const std::size_t envelope = splitter.EnvelopeFrom(at + 1);
    if (envelope < lineEnd) {
        splitter.Add(envelope, CutShort(mark));
        splitter.MoveTo(SplitFrom::insideLine);
        return true;
    }
    if (lineEnd != none) {
        splitter.Add(lineEnd, mark);
        splitter.MoveTo(SplitFrom::recordStart);
        return true;
    }
    if (splitter.AtEnd()) {
        splitter.Add(splitter.Pending().size(), mark);
        return true;
    }
    if (splitter.Pending().size() - at > jsonTextLimit) {
        splitter.DamageToEnd(at + 1, CutShort(mark));
    }
    return false;
}

// The item at the splitter's place, up to its end or an envelope inside it;
// false where the bytes at hand do not say where it ends.
bool TakeItem(CSplitter& splitter)
{
    const std::size_t at = splitter.At();
    if (splitter.From() == SplitFrom::insideDamage) {
        return DamageUpTo(splitter, splitter.EnvelopeFrom(at), SplitFrom::recordStart);
    }
    const std::string_view rest = splitter.Pending().substr(at);
    const std::size_t envelopeSize = splitter.Envelope().size();
    if (!splitter.AtEnd() && rest.size() < envelopeSize) {
        return false;
    }
    // Every document is a map of four, whose head the envelope begins with:
    // an item of any other head is damage, up to the next envelope.
    if (rest.front() != splitter.Envelope().front()) {
        splitter.MoveTo(SplitFrom::insideDamage);
        return true;
    }
    const Mark mark{false, rest.substr(0, envelopeSize) == splitter.Envelope(), false};
    const ItemExtent extent = MeasureItem(rest);
    // An envelope inside the item begins the next record: the item is a
    // damaged one, whose heads went on into it or past it.
    const std::size_t envelope = splitter.EnvelopeFrom(at + 1);
    if (extent.kind == ItemExtent::Kind::whole) {
        const std::size_t end = at + extent.length;
        if (envelope < end) {
            splitter.Add(envelope, CutShort(mark));
            return true;
        }
        // An envelope that begins inside the item and ends past the bytes at
        // hand is not yet in sight.
        if (!splitter.AtEnd() && rest.size() - extent.length < envelopeSize - 1) {
            return false;
        }
        splitter.Add(end, mark);
        return true;
    }
    if (envelope != none) {
        splitter.Add(envelope, CutShort(mark));
        return true;
    }
    if (extent.kind == ItemExtent::Kind::partial) {
        if (splitter.AtEnd()) {
            // The file ends inside the item: a record cut short by a crash.
            splitter.Add(splitter.Pending().size(), mark);
            return true;
        }
        if (rest.size() <= cborSizeLimit) {
            return false;
        }
    }
    splitter.DamageToEnd(at + 1, CutShort(mark));
    return false;
}

template <typename TakeRecord>
Split SplitAtEnvelopes(std::string_view pending, bool atEnd, SplitFrom from,
                       std::string_view envelope, const TakeRecord& take)
{
    CSplitter splitter(pending, atEnd, from, envelope);
    while (!splitter.Done() && take(splitter)) {
    }
    return splitter.Take();
}

} // namespace

Split SplitLinesAtEnvelopes(std::string_view pending, bool atEnd, SplitFrom from,
                            std::string_view envelope)
{
    return SplitAtEnvelopes(pending, atEnd, from, envelope, TakeLine);
}

Split SplitItemsAtEnvelopes(std::string_view pending, bool atEnd, SplitFrom from,
                            std::string_view envelope)
{
    return SplitAtEnvelopes(pending, atEnd, from, envelope, TakeItem);
}

} // namespace house_tool
