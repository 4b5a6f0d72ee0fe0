#pragma once

#include <QString>
#include <QStringList>

// A Windows-style INI file. Every call reads the file anew and every write
// goes to disk at once, so two objects on the same file never disagree and
// nothing is cached. Sections and keys match case-insensitively; names are
// written as given. The file is UTF-8 (a file that is not valid UTF-8 is
// read as Windows-1252). A missing file or key reads as the default.
//
// Values are trimmed when read and lose one pair of enclosing double
// quotes; values that need them are written quoted, so every single-line
// text reads back as written. Line breaks in a value are written as blanks.
// Floats are written with '.' whatever the locale; '.' or ',' is read.
class IniFile
{
public:
    explicit IniFile(const QString &fileName) : m_fileName(fileName) {}

    QString fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // Decimal, or hexadecimal with "0x" or "$"; the default when the text is
    // not a number that fits an int.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Written as 1/0; any integer other than 0 reads as true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;
    double readFloat(const QString &section, const QString &key, double defaultValue) const;

    // Writes throw std::runtime_error (Portuguese message) when the file
    // cannot be written; the file is then left as it was.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void writeFloat(const QString &section, const QString &key, double value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSections() const;
    QStringList readSection(const QString &section) const; // key names

    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    QStringList load() const;
    void save(const QStringList &lines) const;

    QString m_fileName;
};
