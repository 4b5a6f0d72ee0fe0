/*
 * Keeps the shared state of the packet readers: a per-column pool that hashes short byte runs and
 * hands back the QString first made from them, and the per-level column state a reader walks with.
 * It also holds the field-kind test and a validating UTF-8 to UTF-16 converter. TextPool::text()
 * calls hash(), then find(), and on a miss converts and calls add(). find() also judges, after the
 * trial, whether the pool stays on.
 */
#include "platform/dataset/PacketReading.h"

#include <cstring>

namespace {

// Slot counts stay powers of two (64, then doubled), so `& mask` picks the home slot.
constexpr size_t kFirstSlots = 64;
// Past this many entries add() keeps nothing more; with growth at half load the table stops at
// 2048 slots.
constexpr size_t kMaxEntries = 1024;
// After this many look-ups a column that found less than a third of its
// texts in the pool is left alone for the rest of the packet.
constexpr size_t kTrialLookups = 512;

} // namespace

// The kind and length go into the seed, so the same bytes under another kind hash apart; the final
// shift folds high bits into the low ones the mask keeps.
uint64_t TextPool::hash(const char *p, size_t n, uint8_t kind)
{
    uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t(kind) << 56) ^ n;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ uint8_t(p[i])) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

const QString *TextPool::find(const char *p, size_t n, uint8_t kind, uint64_t h)
{
    // Judged once, on exactly the 512th look-up: 170 hits (510 < 512) turns the pool off and frees
    // its slots, while 171 keeps it on for good.
    ++m_lookups;
    if (m_lookups == kTrialLookups && m_hits * 3 < m_lookups) {
        m_off = true;
        m_slots = {};
        return nullptr;
    }
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    // Linear probing; add() keeps the table at most half full, so an unused slot always ends the
    // search.
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        const Entry &e = m_slots[i];
        if (!e.used)
            return nullptr;
        if (e.hash == h && e.len == n && e.kind == kind && std::memcmp(e.bytes, p, n) == 0) {
            ++m_hits;
            return &e.text;
        }
    }
}

void TextPool::add(const char *p, size_t n, uint8_t kind, uint64_t h, const QString &s)
{
    if (m_off || m_count >= kMaxEntries)
        return;
    // Grows before the insert that would pass half load: the first add makes 64 slots, and the
    // 33rd entry (33*2 > 64) rehashes everything into 128.
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<Entry> old;
        old.swap(m_slots);
        m_slots.resize(old.empty() ? kFirstSlots : old.size() * 2);
        const size_t mask = m_slots.size() - 1;
        for (Entry &e : old) {
            if (!e.used)
                continue;
            size_t i = size_t(e.hash) & mask;
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = std::move(e);
        }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = size_t(h) & mask;
    while (m_slots[i].used)
        i = (i + 1) & mask;
    Entry &e = m_slots[i];
    e.hash = h;
    // n is at most MaxBytes here, because text() converts longer runs without the pool.
    e.len = uint8_t(n);
    e.kind = kind;
    e.used = true;
    std::memcpy(e.bytes, p, n);
    e.text = s;
    ++m_count;
}

// Each DataSet column gets its own level, built recursively from its child fields;
// detailColumns[k] and details[k] stay paired.
ReadLevel::ReadLevel(FieldDefs defs) : columns(std::make_shared<FieldDefs>(std::move(defs)))
{
    pools.resize(columns->size());
    names.reserve(columns->size());
    for (size_t i = 0; i < columns->size(); ++i) {
        const FieldDef &f = (*columns)[i];
        names.push_back(f.name.toUtf8());
        if (f.type != FieldType::DataSet)
            continue;
        detailColumns.push_back(int(i));
        details.push_back(std::make_unique<ReadLevel>(f.children));
    }
}

bool onlyDataFields(const FieldDefs &defs)
{
    // Recurses into children, so a nested non-Data field also fails the test.
    for (const FieldDef &f : defs)
        if (f.kind != FieldKind::Data || !onlyDataFields(f.children))
            return false;
    return true;
}

bool decodeUtf8(const char *text, size_t n, QString &out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(text);
    const uint8_t *end = p + n;
    // Plain ASCII, the usual case, converts in one go.
    const uint8_t *q = p;
    while (q < end && *q < 0x80)
        ++q;
    if (q == end) {
        out = QString::fromLatin1(text, qsizetype(n));
        return true;
    }
    out = QString(qsizetype(n), Qt::Uninitialized); // never more UTF-16 units than bytes
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    for (const uint8_t *a = p; a < q; ++a)
        *o++ = *a;
    p = q;
    while (p < end) {
        uint32_t c = *p++;
        if (c < 0x80) {
            *o++ = char16_t(c);
            continue;
        }
        int more;
        uint32_t min;
        // The lead byte gives the count of continuation bytes and the least code point allowed:
        // 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, c &= 0x07;
        } else {
            return false;
        }
        if (end - p < more)
            return false;
        for (int k = 0; k < more; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[k] & 0x3F);
        }
        p += more;
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return false;
        // U+1F600 less 0x10000 is 0xF600, which gives 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            *o++ = char16_t(0xD800 + (c >> 10));
            *o++ = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            *o++ = char16_t(c);
        }
    }
    // Drops the unused tail of the n-unit allocation.
    out.truncate(qsizetype(o - reinterpret_cast<char16_t *>(out.data())));
    return true;
}
