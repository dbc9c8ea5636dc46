#pragma once
// Compiles one user's rule file (see RuleFile.h for the layout) from the
// folder tree, the filter list and the trusted lists:
//   1 the rule tree: the root's level with the drives and network locations,
//     each level listing the children that differ from their folder;
//   2 the filters that apply to the user;
//   3 the trusted programs and 5 the trusted users (Default.QVD only);
//   4 the hidden-folder list and the protected-path list.
// Tree items are taken with the user's inherited (effective) pair, the path
// lists and the filters with the user's own-or-default pair. The compile
// reads the model and writes nothing into it: the effective pairs are
// computed on the walk, so the cached pairs of the current user stay.
//
// Each section is built in one walk into a growing word array, so the count
// written for a level, a record or a section is always the number of words
// that were filled. Anything that would not fit the 16-bit counts, and any
// name, path or pattern beyond 259 characters, stops the compile with an
// error instead.
#include "model/AttrItemData.h"
#include "model/RuleFile.h"

#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <optional>

class FilterList;
class FolderNode;
class FolderTree;
class RuleFileServices;
class TrustedLists;

// Product programs that are trusted while the listed programs are the
// trusted ones (TrustedNotListed 0).
constexpr const char* RULE_SATELLITE_PROGRAMS[] = {"Qvanta64.exe", "QV64.exe"};
constexpr char16_t RULE_DESKTOP_INI[] = u"DESKTOP.INI";

// Ids that carry a per-user entry on some tree item or filter row.
constexpr size_t kUserIdCount = 65536; // every uint16_t
using UserIdSet = std::bitset<kUserIdCount>;

class RuleFileCompiler {
public:
    // All must outlive the compiler.
    RuleFileCompiler(const FolderTree& tree, const FilterList& filters, const TrustedLists& trusted,
                     const RuleFileServices& services);

    // The whole file for user (header to end mark). networkLocked, when given,
    // receives the paths of the folders locked for any network user, in tree
    // order. nullopt with Error() set when the data do not fit the format.
    std::optional<RuleWords> BuildDataBlock(uint16_t user, QStringList* networkLocked = nullptr);
    const RuleBuildError& Error() const { return m_error; }

    // --- sections (each appended to out; false with Error() set on failure)
    // Sections 1 and 4 come from one walk of the tree.
    bool BuildTreeSections(uint16_t user, RuleWords& ruleTree, RuleWords& pathLists, QStringList* networkLocked);
    bool BuildFiltersBlock(uint16_t user, RuleWords& out);
    // Appends one filter record without its length word, nothing when the
    // filter does not apply (access 0); false with Error() set on error.
    // toDevice converts the program patterns.
    bool PackFilter(int row, uint16_t user, const PatternConverter& toDevice, RuleWords& out);
    bool BuildTrustedProgramsBlock(RuleWords& out);
    bool BuildTrustedUsersBlock(RuleWords& out);

    // Every id that has a per-user entry somewhere in the tree or the filters.
    UserIdSet CollectUsersWithValues() const;

private:
    struct Walk;
    // Writes item's level (if it has one) at the end of the rule tree and
    // its path-list strings; returns the level's words. own and effective
    // receive the item's own-or-default and effective pairs.
    size_t WalkItem(Walk& w, const FolderNode* item, uint8_t ia, uint8_t ivLevel, uint8_t ivEffective, AttrPair& own,
                    AttrPair& effective);
    // Appends a listed item's strings (item below the root, hidden or
    // protected) to the hidden-folder and protected-path lists where they
    // belong; false with Error() set on failure.
    bool WritePathLists(Walk& w, const FolderNode* item, const AttrPair& own, bool listHidden, bool hasPasswords);
    bool WriteEntry(Walk& w, const FolderNode* child, uint16_t access, uint16_t visibility, size_t levelStart,
                    size_t networkAt);
    // The item's full path; false (NameTooLong) beyond 259 characters.
    bool ItemPath(const FolderNode* item, QString& path);
    bool Fail(RuleBuildError::Kind kind, const QString& item);

    const FolderTree& m_tree;
    const FilterList& m_filters;
    const TrustedLists& m_trusted;
    const RuleFileServices& m_services;
    RuleBuildError m_error;
};
