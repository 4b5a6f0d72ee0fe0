/*
 * Reads and edits an INI file as a list of text lines. Each public call loads the whole file and
 * finds the section header and key line by scanning. Each write puts the full list back through a
 * save that replaces the file in one step. Anonymous helpers parse single lines (headers and
 * key=value entries) and return line indexes, so comments, blank lines and unrecognised lines pass
 * through edits untouched. Lookups use the first matching section and the first matching key
 * inside it.
 */
#include "framework/IniFile.h"

#include "framework/Windows1252.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section named by a line, if the line is a section header.
std::optional<QStringView> sectionOf(QStringView line)
{
    // A header may have blanks before '[', and a missing ']' takes the rest of the line: '
    // [Geral' names 'Geral'; text after ']' is ignored.
    line = line.trimmed();
    if (!line.startsWith(u'['))
        return std::nullopt;
    qsizetype close = line.indexOf(u']');
    QStringView name = close < 0 ? line.mid(1) : line.mid(1, close - 1);
    return name.trimmed();
}

struct Entry
{
    QStringView key;
    QStringView value;
};

std::optional<Entry> entryOf(QStringView line)
{
    QStringView t = line.trimmed();
    // Blank lines, ';' comments and headers are never entries, even inside a section.
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return std::nullopt;
    qsizetype eq = t.indexOf(u'=');
    // -1 means there is no '=' and 0 means the key is empty; readers skip such lines and writers
    // keep them as they are.
    if (eq <= 0)
        return std::nullopt;
    return Entry{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

QString unquoted(QStringView value)
{
    // Only one enclosing pair is removed: '""x""' reads as '"x"'.
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

QString quotedIfNeeded(QString value)
{
    // CRLF is replaced first so it becomes one blank rather than two; the value then always fits
    // on one line.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool blanksAtEnds = !value.isEmpty()
        && (value.front().isSpace() || value.back().isSpace());
    const bool looksQuoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
    // Quoting keeps blanks that trimming on read would drop, and protects a value already in
    // quotes: writing '"a"' stores '""a""', which reads back as '"a"'.
    if (blanksAtEnds || looksQuoted)
        return u'"' + value + u'"';
    return value;
}

// Index of the section's header line, or -1.
qsizetype findSection(const QStringList &lines, QStringView section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto s = sectionOf(lines[i]);
        if (s && sameName(*s, section))
            return i;
    }
    return -1;
}

// One past the section's last line.
qsizetype sectionEnd(const QStringList &lines, qsizetype header)
{
    qsizetype i = header + 1;
    // A section runs to the next header or to the end of the list.
    while (i < lines.size() && !sectionOf(lines[i]))
        ++i;
    return i;
}

qsizetype findKey(const QStringList &lines, qsizetype header, QStringView key)
{
    if (header < 0)
        return -1;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        auto e = entryOf(lines[i]);
        if (e && sameName(e->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> rawValue(const QStringList &lines, QStringView section, QStringView key)
{
    qsizetype i = findKey(lines, findSection(lines, section), key);
    if (i < 0)
        return std::nullopt;
    return unquoted(entryOf(lines[i])->value);
}

} // namespace

QStringList IniFile::load() const
{
    QFile file(m_fileName);
    // A file that cannot be opened reads as having no lines, so every reader returns its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // A UTF-8 byte-order mark is dropped so it cannot become part of the first section or key
    // name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless decoding also counts a multi-byte sequence cut off at the end as an error, so one
    // invalid byte anywhere makes the whole file decode as Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DeWindows1252(bytes);
    QStringList lines = text.split(u'\n');
    // A trailing CR is chopped, so CRLF and LF files read alike; save writes LF only.
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // The final newline leaves an empty last piece; dropping it keeps every load and save round
    // trip from adding a blank line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::save(const QStringList &lines) const
{
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves the old file.
    QSaveFile file(m_fileName);
    QByteArray bytes = lines.join(u'\n').toUtf8();
    bytes.append('\n');
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo de configuração \"%1\": %2")
                .arg(m_fileName, file.errorString()).toStdString());
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return rawValue(load(), section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    auto raw = rawValue(load(), section, key);
    if (!raw)
        return defaultValue;
    QString text = raw->trimmed();
    bool negative = false;
    // The sign is taken off before the hex prefix, so '-$1F' and '-0x1F' both read as -31.
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, base);
    const qlonglong signedValue = negative ? -v : v;
    // The front check rejects a second sign or blank that toLongLong would accept: '- 5' and '$-5'
    // give the default. The range test uses the signed value, so '-2147483648' fits and
    // '2147483648' does not.
    if (!ok || text.isEmpty() || !text.front().isLetterOrNumber()
        || signedValue < std::numeric_limits<int>::min()
        || signedValue > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(signedValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // The default goes in as 1 or 0 and comes back unchanged when the key is missing or not an
    // integer; text such as 'true' gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    auto raw = rawValue(load(), section, key);
    if (!raw)
        return defaultValue;
    QString text = raw->trimmed();
    // Text with both separators, such as '1.234,5', is ambiguous and gives the default. Otherwise
    // ',' becomes '.', so '2,5' reads as 2.5 under the C locale; 'inf' and 'nan' also give the
    // default.
    if (text.contains(u'.') && text.contains(u','))
        return defaultValue;
    text.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = load();
    const QString line = key + u'=' + quotedIfNeeded(value);
    qsizetype header = findSection(lines, section);
    if (header < 0) {
        // A new section goes at the end, after one blank line unless the file is empty or already
        // ends in a blank line.
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(u'[' + section + u']');
        lines.append(line);
    } else if (qsizetype at = findKey(lines, header, key); at >= 0) {
        // An existing line is replaced where it stands; the key is written with the caller's
        // spelling.
        lines[at] = line;
    } else {
        // After the section's last non-blank line.
        qsizetype end = sectionEnd(lines, header);
        // Trailing blank lines are skipped so the blank before the next header stays. Header at 0,
        // entries at 1 and 2, blank at 3, next header at 4: end drops from 4 to 3, and the line
        // goes in at 3.
        while (end - 1 > header && lines[end - 1].trimmed().isEmpty())
            --end;
        lines.insert(end, line);
    }
    save(lines);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    // QString::number never uses the locale; the shortest text reads back
    // as the same double.
    writeString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(load(), section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return rawValue(load(), section, key).has_value();
}

QStringList IniFile::readSections() const
{
    QStringList names;
    for (const QString &line : load()) {
        // Every header is listed in file order, duplicates included.
        if (auto s = sectionOf(line))
            names.append(s->toString());
    }
    return names;
}

QStringList IniFile::readSection(const QString &section) const
{
    const QStringList lines = load();
    QStringList keys;
    qsizetype header = findSection(lines, section);
    if (header < 0)
        return keys;
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        // Comment lines and lines without a key are skipped; a key present twice is listed twice.
        if (auto e = entryOf(lines[i]))
            keys.append(e->key.toString());
    }
    return keys;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    QStringList lines = load();
    qsizetype at = findKey(lines, findSection(lines, section), key);
    if (at < 0)
        return;
    // Only the first matching line goes; a duplicate later in the section stays and is what
    // readers then find.
    lines.removeAt(at);
    save(lines);
}

void IniFile::eraseSection(const QString &section)
{
    QStringList lines = load();
    qsizetype header = findSection(lines, section);
    if (header < 0)
        return;
    // Removes the header and every line up to the next header, comments and blanks included; only
    // the first section of that name is erased.
    lines.erase(lines.begin() + header, lines.begin() + sectionEnd(lines, header));
    save(lines);
}
