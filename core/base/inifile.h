#pragma once
// The configuration file with the rules the program's sections rely on:
// section and key names are compared without regard to letter case, keys may
// contain blanks, values are kept as written, and a whole section can be
// erased. Blanks around a value are not part of it when the file is read, and
// a value enclosed in a pair of quotes reads without them (both as Windows
// reads such files); a value that would be changed by these rules, such as a
// memo line indented with blanks, is written enclosed in double quotes, so
// every value reads back exactly as it was written. Every write goes to disk at once, so a crash
// loses nothing that was saved. The file holds the login password, so it is
// written readable by its owner only.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    QString FileName() const { return m_fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    double ReadFloat(const QString& section, const QString& key, double def) const;

    // Each write returns false when the file could not be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;        // key names
    QStringList ReadSectionValues(const QString& section) const;  // "key=value"
    QStringList ReadSections() const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // Re-reads the file (another program may have changed it).
    void Reload();

    // Why the file was not read, for the user: it is larger than
    // MaxFileSize, and no settings file the program wrote. Empty when it was
    // read (or is missing). While refused, the file reads as empty and no
    // write changes it.
    const QString& Refusal() const { return m_refusal; }
    static qint64 MaxFileSize();

    // Writes between BeginUpdate and the matching EndUpdate are collected and
    // go to disk once, at EndUpdate (a window's state is hundreds of keys).
    // EndUpdate returns false when the file could not be written.
    void BeginUpdate() { ++m_updateDepth; }
    bool EndUpdate();

private:
    struct Entry {
        QString key;
        QString value;
        // a comment line (value holds it as written): kept in its place and
        // written back, never a key
        bool comment = false;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };
    QStringList m_leadingComments;  // comment lines before the first section
    const Section* find(const QString& section) const;
    Section* find(const QString& section);
    bool save();

    QString m_fileName;
    QString m_refusal;
    QVector<Section> m_sections;
    // the index in m_sections of each section, by the lookup form of its name
    QHash<QString, int> m_sectionIndex;
    int m_updateDepth = 0;
    bool m_pending = false;
};

// The program's one configuration file (the main window opens it at start
// and closes it at the end); null while closed.
TIniFile* IniFile();
// Opens fileName as the configuration file, closing one that is open.
void OpenIniFile(const QString& fileName);
void CloseIniFile();
