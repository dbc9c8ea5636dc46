#pragma once
// Writers and readers of the configuration tree's sections (all but
// Folders). The document adds the root, then calls the writers in the order
// Password, UserList, (Folders), Filters, TrustedPrograms, TrustedUsers, and
// the readers in the same order. Writers need the root and raise
// CArchiveException when it is missing; readers raise CArchiveException
// (badIndex) on malformed data, except LoadPasswordRecord, which returns
// false. What a reader applied before it raised stays applied.
#include "model/MasterPassword.h"

class QVTree;
class UserList;
class FilterList;
class TrustedLists;

// The record's block, enciphered under the record's password, as five "Data"
// elements. Afterwards workingCopy holds the record's plain block, whose
// bytes 32 to 63 key the folder-password texts written next.
void SavePasswordRecord(QVTree& tree, const KEY_PW_DATA_EX& record, KPWD& workingCopy);
// Reads the stored block into workingCopy and deciphers it with the record's
// password. When that fails, asks (language text 40466, Yes/No/Cancel,
// owned by owner): No zeroes workingCopy and succeeds (folder-password texts
// then stay empty), Yes asks for the stored block's password through
// verifier and tries again (no verifier: refused), Cancel fails. False also
// for a missing root or section and for "Data" that does not give exactly 80
// bytes. The record is never changed.
bool LoadPasswordRecord(QVTree& tree, const KEY_PW_DATA_EX& record, KPWD& workingCopy, AdminPasswordService* verifier,
                        const void* owner = nullptr);

// Every user but the Default entry, in list order.
void SaveUserList(QVTree& tree, const UserList& users);
// The list is reset to the Default entry (current user 0) first, then the
// stored users are appended in stored order with their ids as stored, even
// when they are not distinct (the other sections' per-user values refer to
// those ids).
void LoadUserList(QVTree& tree, UserList& users);

// Filter rows in row order; a row equal to a built-in filter is stored by its
// index ("Std").
void SaveToXml(QVTree& tree, FilterList& filters);
// Every row is deleted first; then the stored filters are appended.
void LoadFromXml(QVTree& tree, FilterList& filters);

void SaveTrustedPrograms(QVTree& tree, const TrustedLists& lists);
// TrustedNotListed becomes 0 first; without the section the list stays.
void LoadTrustedPrograms(QVTree& tree, TrustedLists& lists);
void SaveTrustedUsers(QVTree& tree, const TrustedLists& lists);
// Without the section the list stays.
void LoadTrustedUsers(QVTree& tree, TrustedLists& lists);
