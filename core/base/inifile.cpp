/*
 * Keeps a settings file in memory as ordered sections of entries and comment lines, so that
 * writing it back keeps the order and the comments it was read with. Reload parses the whole file
 * into m_sections, with m_sectionIndex mapping each case-folded section name to its position.
 * Reads walk one section's entries; every change edits the entries in memory and then calls save,
 * which rewrites the whole file, or only sets m_pending while a BeginUpdate is open so that the
 * outermost EndUpdate writes once. A file above the size limit sets m_refusal, which makes every
 * save fail. The program's single instance lives behind IniFile, OpenIniFile and CloseIniFile.
 */
#include "inifile.h"

#include <memory>

#include "numbers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace {
// The size a settings file is read up to: far above any file the program
// writes (a few hundred keys), small enough to be read in a moment.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

// Names compare without regard to letter case: the form they are looked up by.
QString nameKey(const QString& name)
{
    // Every stored and looked-up name goes through this one fold, so "Fenster" and "FENSTER" meet
    // at the same index entry.
    return name.toCaseFolded();
}

QString megabytes(qint64 bytes)
{
    // German number format to match the German message, e.g. 9437184 bytes gives "9,0 MB".
    return QLocale(QLocale::German).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}
}  // namespace

TIniFile::TIniFile(const QString& fileName) : m_fileName(fileName)
{
    // The file is read at construction; a missing or unreadable file leaves no sections and an
    // empty refusal.
    Reload();
}

qint64 TIniFile::MaxFileSize()
{
    return kMaxFileSize;
}

void TIniFile::Reload()
{
    // Everything is cleared first, so reloading a file that has since vanished leaves an empty
    // object and not the old contents.
    m_sections.clear();
    m_sectionIndex.clear();
    m_leadingComments.clear();
    m_refusal.clear();
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // read no further than the limit: the file may still grow meanwhile
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    // Reading one byte past the limit is what tells a file at the limit from a larger one: exactly
    // 8 MiB passes, 8 MiB plus one byte is refused.
    if (bytes.size() > kMaxFileSize) {
        // a file this large is no settings file the program wrote; writing
        // it anew would drop what it holds
        m_refusal = QStringLiteral("Die Einstellungsdatei „") + QDir::toNativeSeparators(m_fileName)
            + QStringLiteral("“ ist zu groß (") + megabytes(qMax(f.size(), qint64(bytes.size())))
            + QStringLiteral("; eine Einstellungsdatei hat höchstens ") + megabytes(kMaxFileSize)
            + QStringLiteral(") und wird nicht gelesen.\rBitte ersetzen Sie sie durch eine Sicherung oder benennen "
                             "Sie sie um; das Programm beginnt dann mit neuen Einstellungen.");
        // The sections stay empty; Refusal() carries the text, and save returns false while it is
        // set.
        return;
    }
    // Files written by this program are UTF-8; an older or hand-made file in
    // the Windows code page reads as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One decode error anywhere makes the whole file Latin-1, which maps every byte to a character
    // and cannot fail.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    Section* current = nullptr;
    // the keys of each section so far, by their lookup form
    QVector<QSet<QString>> keys;
    QSet<QString>* currentKeys = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The line is a copy so that the CR of a CR LF file can be chopped.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        // Blank lines are not kept; save writes its own blank line after each section.
        if (t.isEmpty())
            continue;
        if (t.startsWith(QLatin1Char(';'))) {
            // A comment keeps its untrimmed text and stays with the section it follows, or goes
            // before the first section.
            if (current)
                current->entries.append(Entry{QString(), line, true});
            else
                m_leadingComments << line;
            continue;
        }
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // a section named again goes on where it was first
            const QString name = t.mid(1, t.size() - 2).trimmed();
            const auto at = m_sectionIndex.constFind(nameKey(name));
            int index;
            // A repeated section reuses its first index, so its keys join the first block and it
            // is written back once.
            if (at != m_sectionIndex.cend()) {
                index = at.value();
            } else {
                index = int(m_sections.size());
                m_sections.append(Section{name, {}});
                m_sectionIndex.insert(nameKey(name), index);
                keys.append(QSet<QString>());
            }
            // The pointers are taken only after any append, because an append may move the
            // vectors' storage.
            current = &m_sections[index];
            currentKeys = &keys[index];
            continue;
        }
        // Key lines before any section header are dropped.
        if (!current)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // A line with no '=' is dropped and is gone after the next save.
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Only a matching pair around the whole value is stripped: 'a' gives a, while a value
        // opening with ' and closing with " keeps both.
        if (value.size() >= 2 && value.front() == value.back()
            && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
            value = value.mid(1, value.size() - 2);
        // the first occurrence wins, as on Windows
        const QString k = nameKey(key);
        // A later duplicate is dropped entirely, so the next save writes only the first
        // occurrence.
        if (currentKeys->contains(k))
            continue;
        currentKeys->insert(k);
        current->entries.append(Entry{key, value});
    }
}

const TIniFile::Section* TIniFile::find(const QString& section) const
{
    const auto at = m_sectionIndex.constFind(nameKey(section));
    // The pointer stays valid only until m_sections next grows or shrinks.
    return at == m_sectionIndex.cend() ? nullptr : &m_sections[at.value()];
}

TIniFile::Section* TIniFile::find(const QString& section)
{
    const auto at = m_sectionIndex.constFind(nameKey(section));
    return at == m_sectionIndex.cend() ? nullptr : &m_sections[at.value()];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    // A linear scan of the section; comment entries never match, since their key is empty and
    // flagged.
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.comment && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    const QString v = ReadString(section, key, QString());
    if (v.isEmpty())
        return def;
    bool ok = false;
    int i = v.toInt(&ok);
    // Hex forms: "0x1F" fails the decimal parse and reads as 31, "$FF" as 255; any other
    // unreadable text gives def.
    if (!ok && (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('$'))))
        i = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    return ok ? i : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
    // Any non-zero integer is true; text that is no integer, such as "yes", gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& section, const QString& key, double def) const
{
    const QString v = ReadString(section, key, QString());
    if (v.trimmed().isEmpty())
        return def;
    // Only a blank value falls back to def; any other text goes to TextToFloat.
    return TextToFloat(v);
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = find(section);
    if (!s) {
        // A new section is indexed at the position it is about to take, then appended at the end.
        m_sectionIndex.insert(nameKey(section), int(m_sections.size()));
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    // a value is one line of the file
    QString v = value;
    // Line breaks become blanks, so "a\r\nb" is stored as "a  b".
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool found = false;
    for (Entry& e : s->entries) {
        if (!e.comment && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = v;
            found = true;
            break;
        }
    }
    // A new key goes to the end of its section, after any comments there.
    if (!found)
        s->entries.append(Entry{key, v});
    return save();
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& section) const
{
    return find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.comment && e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.comment)
                out << e.key;
    return out;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (!e.comment)
                out << e.key + QLatin1Char('=') + e.value;
    return out;
}

QStringList TIniFile::ReadSections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

bool TIniFile::EraseSection(const QString& section)
{
    for (int i = 0; i < m_sections.size(); ++i) {
        // Removing shifts every later section down by one, so the whole index is rebuilt from the
        // remaining names.
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            m_sectionIndex.clear();
            for (int j = 0; j < m_sections.size(); ++j)
                m_sectionIndex.insert(nameKey(m_sections[j].name), j);
            return save();
        }
    }
    // A missing section or key counts as success and writes nothing.
    return true;
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    Section* s = find(section);
    if (!s)
        return true;
    for (int i = 0; i < s->entries.size(); ++i) {
        if (!s->entries[i].comment && s->entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
            s->entries.removeAt(i);
            return save();
        }
    }
    return true;
}

bool TIniFile::EndUpdate()
{
    // The depth stops at zero, so an unmatched EndUpdate changes nothing and returns true unless a
    // save is pending.
    if (m_updateDepth > 0)
        --m_updateDepth;
    // Only the outermost EndUpdate writes, and only when some write was deferred.
    if (m_updateDepth > 0 || !m_pending)
        return true;
    return save();
}

namespace {
// The form in which a value goes into the file so that reading gives it back.
QString fileValue(const QString& v)
{
    // Example: " eingerückt" gets quotes because reading trims; 'x' gets quotes because reading
    // strips only the outer pair and so gives 'x' back.
    const bool blanks = !v.isEmpty() && (v.front().isSpace() || v.back().isSpace());
    const bool quoted = v.size() >= 2 && v.front() == v.back()
                        && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''));
    return (blanks || quoted) ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}
} // namespace

bool TIniFile::save()
{
    if (m_updateDepth > 0) {
        // The write is deferred; this true says nothing yet about the disk.
        m_pending = true;
        return true;
    }
    m_pending = false;
    // A refused file is never overwritten, so its contents stay for the user to recover.
    if (!m_refusal.isEmpty())
        return false;
    // The file is rebuilt from memory: leading comments, a blank line, then each section with its
    // entries and a blank line; lines end with LF alone.
    QString text;
    for (const QString& c : m_leadingComments)
        text += c + QLatin1Char('\n');
    if (!m_leadingComments.isEmpty())
        text += QLatin1Char('\n');
    for (const Section& s : m_sections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.comment ? e.value + QLatin1Char('\n') : e.key + QLatin1Char('=') + fileValue(e.value) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed write
    // leaves the old file whole.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Owner-only access is requested before any content is written and set again on the committed
    // file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    if (!f.commit())
        return false;
    return QFile::setPermissions(m_fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {
// A pointer obtained from IniFile is invalid after CloseIniFile or the next OpenIniFile.
std::unique_ptr<TIniFile> programIni;
}  // namespace

TIniFile* IniFile()
{
    return programIni.get();
}

void OpenIniFile(const QString& fileName)
{
    // Replacing the pointer destroys any earlier instance; the new one reads its file at once.
    programIni = std::make_unique<TIniFile>(fileName);
}

void CloseIniFile()
{
    programIni.reset();
}
