#pragma once
// The rule files the protection driver reads (Default.QVD and one ".QVD" file
// per user with values of their own): an array of 16-bit little-endian words.
//
//   words 0-3   0x1000 0x8000 0x1000 0
//   words 4-8   N1..N5, the lengths of the five sections
//   words 9-10  0 0
//   word 11     E = 12 + N1 + N2 + N3 + N4 + N5
//   12 .. E-1   section 1 rule tree, 2 filters, 3 trusted programs,
//               4 hidden-folder and protected-path lists, 5 trusted users
//   word E      0x159A, the end mark
//
// This header holds the format: the word writers shared by the compiler, the
// assembly of a file from its sections, and a reader that turns a file back
// into its sections (used by the tests and by the driver simulation to check
// what it is told to apply). Every count is 16-bit, so a section, and the
// whole content before the end mark, must fit in 65535 words; names, paths
// and pattern items are at most 259 characters. Data that does not fit is
// refused, never written with wrapped counts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

using RuleWords = std::vector<uint16_t>;

constexpr uint16_t RULE_FILE_MARK0 = 0x1000;
constexpr uint16_t RULE_FILE_MARK1 = 0x8000;
constexpr uint16_t RULE_FILE_MARK2 = 0x1000;
constexpr uint16_t RULE_FILE_END_MARK = 0x159A;
constexpr int RULE_FILE_HEADER_WORDS = 12;
constexpr int RULE_FILE_SECTIONS = 5;
// Largest section and largest content before the end mark, in words.
constexpr size_t RULE_MAX_WORDS = 65535;
// Longest name, path or pattern item, in characters.
constexpr int RULE_MAX_NAME = 259;

// Entry visibility-word flags: locked for local users, for network users.
constexpr uint16_t RULE_LOCKED_LOCAL = 0x20;
constexpr uint16_t RULE_LOCKED_NETWORK = 0x10;

// Why a rule file could not be built. The build shows it and changes nothing.
struct RuleBuildError {
    enum Kind {
        None,
        TooLarge,     // a section or the file would exceed 65535 words; m_item names the section
        NameTooLong,  // m_item is the name, path or pattern beyond 259 characters
        BadUserName,  // the user's name cannot name a file in the working folder
        SameFileName, // the user's file name is that of m_item's file
    };
    Kind m_kind = None;
    QString m_user; // the user whose file it is ("Default" for Default.QVD)
    QString m_item;

    explicit operator bool() const { return m_kind != None; }
};

// The section names used in TooLarge errors.
QString RuleSectionName(int section); // 1..5; 0 is the whole file

// --- writers

// Appends the characters of text (one word per UTF-16 unit).
void PutChars(RuleWords& out, QStringView text);

// One rule-tree entry without its child-words word: S, the short name and a
// 0 word when S > 0, L, the long name and a 0 word, access, visibility.
// Returns the words written: L + 5 when S is 0, else L + S + 6.
size_t PackRuleEntry(QStringView shortName, QStringView longName, uint16_t access, uint16_t visibility, RuleWords& out);

// Turns a program pattern into the form the driver compares (device form);
// empty: the pattern is used unchanged.
using PatternConverter = std::function<QString(const QString&)>;

// The items of a pattern text: tokens split at TAB, LF, CR, space, comma and
// semicolon, a double-quoted token keeping its separators; each token is
// converted (when convert is set), loses one trailing backslash and is
// upper-cased; a non-empty one is written as its length + 1, its characters
// and a 0 word. One closing 0 word when any item was written. Returns false
// (with the item in error) for an item beyond 259 characters.
bool PackPatternList(QStringView text, const PatternConverter& convert, RuleWords& out, RuleBuildError* error);
// A pattern field: the word count m of the list, then the list. An empty
// list gives the single word 0.
bool PackPatternField(QStringView text, const PatternConverter& convert, RuleWords& out, RuleBuildError* error);

// The whole file from its five sections. False (error TooLarge) when a
// section or the content before the end mark exceeds 65535 words.
bool AssembleRuleFile(const RuleWords sections[RULE_FILE_SECTIONS], RuleWords& file, RuleBuildError* error);
// Little-endian bytes of a word array, and back (an odd last byte is ignored).
QByteArray RuleWordsToBytes(const RuleWords& words);
RuleWords RuleWordsFromBytes(const QByteArray& bytes);

// --- reader

struct RuleEntry;

// One level of the rule tree: a folder and those of its children that differ.
struct RuleLevel {
    uint16_t m_hidden = 0;
    uint16_t m_access = 0;
    uint16_t m_visibility = 0;
    std::vector<RuleEntry> m_entries;
};

struct RuleEntry {
    QString m_shortName; // empty when S is 0
    QString m_longName;
    uint16_t m_access = 0;
    uint16_t m_visibility = 0;      // with the lock flags
    std::vector<RuleLevel> m_level; // the child's own level; empty when K is 0
};

struct RuleFilter {
    // ExcludePrograms, ApplyToPrograms, ExcludeFolders, ApplyToFolders,
    // ExcludeFiles, ApplyToFiles, in this order.
    std::vector<QStringList> m_fields;
    uint16_t m_access = 0;
};

struct RuleProtectedPath {
    QChar m_marker; // 'D', 'd', 'F' or 'f'
    QString m_path;
    friend bool operator==(const RuleProtectedPath&, const RuleProtectedPath&) = default;
};

struct RuleFileContent {
    uint16_t m_counts[RULE_FILE_SECTIONS] = {};
    std::optional<RuleLevel> m_tree; // empty section 1: none
    std::vector<RuleFilter> m_filters;
    std::optional<uint16_t> m_trustedNotListed; // empty section 3: none
    QStringList m_trustedPrograms;
    QStringList m_hiddenFolders;
    std::vector<RuleProtectedPath> m_protectedPaths;
    QStringList m_trustedUsers;
};

// Reads a whole rule file. Every count, length and nesting depth is checked
// against the words that are there; nullopt with the reason in error when the
// file is malformed.
std::optional<RuleFileContent> ReadRuleFile(const QByteArray& bytes, QString* error = nullptr);
