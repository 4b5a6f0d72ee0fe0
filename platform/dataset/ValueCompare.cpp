/*
 * Orders and matches field values for sorting and lookup. sortText builds a comparison key by
 * mapping U+00C0..U+00FF through kLatin1Base and, when asked, upper-casing it. compareFieldValues
 * picks a comparison by field type and uses that key for texts. textMatches tests whole texts or
 * prefixes with Qt's case rules.
 */
#include "platform/dataset/ValueCompare.h"

#include "platform/dataset/Decimal.h"

#include <QDateTime>

namespace {

// Base letters of U+00C0..U+00FF.
constexpr char16_t kLatin1Base[64] = {
    u'A', u'A', u'A', u'A', u'A', u'A', u'A', u'C', u'E', u'E', u'E', u'E', u'I', u'I', u'I', u'I',
    u'D', u'N', u'O', u'O', u'O', u'O', u'O', 0xD7, u'O', u'U', u'U', u'U', u'U', u'Y', 0xDE, u's',
    u'a', u'a', u'a', u'a', u'a', u'a', u'a', u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
    u'd', u'n', u'o', u'o', u'o', u'o', u'o', 0xF7, u'o', u'u', u'u', u'u', u'u', u'y', 0xFE, u'y',
};

// Needs only operator<, and returns -1, 0 or 1.
template <typename T>
int cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// The first loop finds the first character that could change. When there is none, `s` is returned
// as it is, so "ABC-12" with caseInsensitive costs no copy. Otherwise the copy is rewritten from
// that index on.
QString sortText(const QString &s, bool caseInsensitive)
{
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        char16_t u = p[i].unicode();
        if (u >= 0x80 || (caseInsensitive && u >= u'a' && u <= u'z'))
            break;
    }
    if (i == n)
        return s;
    QString r = s;
    QChar *w = r.data();
    for (; i < n; ++i) {
        char16_t u = w[i].unicode();
        if (u >= 0xC0 && u <= 0xFF)
            u = kLatin1Base[u - 0xC0];
        if (caseInsensitive) {
            // ASCII letters are shifted by 32 directly; only characters at 0x80 and above go
            // through QChar::toUpper.
            if (u >= u'a' && u <= u'z')
                u = char16_t(u - 32);
            else if (u >= 0x80)
                u = QChar(u).toUpper().unicode();
        }
        w[i] = QChar(u);
    }
    return r;
}

int compareFieldValues(FieldType type, const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Null sorts before any value, and two nulls are equal: a null against 5 gives -1, and 5
    // against a null gives 1.
    bool an = a.isNull(), bn = b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        // Booleans compare as integers, so false (0) comes before true (1).
        return cmp(a.toLongLong(), b.toLongLong());
    case FieldType::Float:
        return cmp(a.toDouble(), b.toDouble());
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBCD: {
        // The Decimal comparison is used only when both sides hold Decimal; any other mix is
        // compared as double.
        if (a.metaType() == QMetaType::fromType<Decimal>() && b.metaType() == a.metaType()) {
            auto o = a.value<Decimal>() <=> b.value<Decimal>();
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
        return cmp(a.toDouble(), b.toDouble());
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        const QString sa = a.toString(), sb = b.toString();
        // When case matters, texts that come out equal after accents are dropped are compared
        // again by their exact characters, so distinct texts never tie. When case is ignored, such
        // ties stay 0.
        int c = QString::compare(sortText(sa, caseInsensitive), sortText(sb, caseInsensitive));
        if (c == 0 && !caseInsensitive)
            c = QString::compare(sa, sb);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case FieldType::Date:
        return cmp(a.toDate(), b.toDate());
    case FieldType::Time:
        return cmp(a.toTime(), b.toTime());
    case FieldType::DateTime:
        return cmp(a.toDateTime(), b.toDateTime());
    case FieldType::Blob:
    case FieldType::Graphic:
        return cmp(a.toByteArray(), b.toByteArray());
    default:
        // Types with no case of their own are ordered by their text form.
        return cmp(a.toString(), b.toString());
    }
}

bool textMatches(const QString &text, const QString &key, bool caseInsensitive, bool partial)
{
    Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // With `partial`, "ab" matches "abc", and an empty key matches any text; otherwise the whole
    // text must equal `key`.
    return partial ? text.startsWith(key, cs) : text.compare(key, cs) == 0;
}
