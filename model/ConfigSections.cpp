/*
 * Moves the password block, user list, filters and trusted lists between their holders and
 * sections below the configuration's root element. The save functions need the root to be in the
 * tree already. On loading, the password comes first, because its block is the key for the folder
 * texts read later. Malformed data is reported by an exception, while a refused password block
 * makes LoadPasswordRecord return false. The user and filter loaders empty their holder first, so
 * a missing section leaves no old entries behind.
 */
#include "model/ConfigSections.h"

#include "model/AttrItemData.h"
#include "model/FilterList.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"

namespace {
const QString kData = QStringLiteral("Data");

// Every writer works below the root that the document added first.
XmlTree& RootForWriting(QVTree& tree)
{
    XmlTree* root = FindRootSection(tree);
    ThrowBadIndexIfFalse(root != nullptr, "the configuration has no root element");
    return *root;
}

XmlTree& RootForReading(QVTree& tree)
{
    XmlTree* root = FindRootSection(tree);
    ThrowBadIndexIfFalse(root != nullptr, "the configuration has no root element \"Quorvanta\"");
    return *root;
}

// Leading blanks, an optional sign and decimal digits, as the C library reads
// an int; 0 when there is no number.
int LeadingInt(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so the long long itself cannot overflow. "2147483647" is
        // accepted; "2147483648" gives 0, as if there were no number.
        if (value > 0x7FFFFFFF)
            return 0;
    }
    return static_cast<int>(negative ? -value : value);
}
} // namespace

// --- Password

void SavePasswordRecord(QVTree& tree, const KEY_PW_DATA_EX& record, KPWD& workingCopy)
{
    XmlTree& root = RootForWriting(tree);
    // The block is enciphered in place in the working copy, so the application's record keeps its
    // clear block throughout.
    workingCopy = record.m_kpwd;
    // A block that could not be enciphered must never reach the file in the
    // clear.
    const bool enciphered = ekpwd(workingCopy.data(), record.m_password, workingCopy.data());
    if (!enciphered) {
        workingCopy = record.m_kpwd;
        throw CArchiveException(CArchiveException::genericException,
                                QStringLiteral("the master-password block could not be enciphered"));
    }
    // Added only after the enciphering succeeded, so a failure leaves no password section in the
    // tree.
    XmlTree* section = AddPasswordSection(root);
    WriteHexChunks(*section, kData, workingCopy.data(), KPWD_SIZE);
    // The clear block is put back because the Folders section, written later, uses the working
    // copy as its key.
    workingCopy = record.m_kpwd;
}

bool LoadPasswordRecord(QVTree& tree, const KEY_PW_DATA_EX& record, KPWD& workingCopy, AdminPasswordService* verifier,
                        const void* owner)
{
    // Looked up directly instead of through RootForReading: CAdminDoc::ApplyFromTree calls this
    // function outside its try block, so a missing root has to be a false result, not an
    // exception.
    XmlTree* root = FindRootSection(tree);
    if (!root)
        return false;
    XmlTree* section = FindPasswordSection(*root);
    if (!section)
        return false;
    if (!ReadHexChunks(section, kData, workingCopy.data(), KPWD_SIZE))
        return false;
    // Further attempts work on this copy, so a password given for one file does not change the
    // application's record.
    KEY_PW_DATA_EX local = record;
    for (;;) {
        if (dkpwd(workingCopy.data(), local.m_password, workingCopy.data()))
            return true;
        const int answer = Msg(owner, MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDL_ASK_OTHER_MASTER_PASSWORD);
        // No goes on with a cleared block, and the other sections are still loaded. Yes asks the
        // verifier and tries again with the password in local. Any other answer refuses the load
        // before another section is applied.
        if (answer == IDNO) {
            workingCopy.Clear();
            return true;
        }
        if (answer != IDYES)
            return false;
        local.m_kpwd = workingCopy;
        // Without a verifier nobody can supply another password, so Yes then ends the load too.
        if (!verifier || !verifier->VerifyAdminPW(owner, VERIFY_ADMIN_PW_MODE_LOAD, local, 0))
            return false;
    }
}

// --- UserList

void SaveUserList(QVTree& tree, const UserList& users)
{
    XmlTree* section = AddUserListSection(RootForWriting(tree));
    // Entry 0 is not written: a list of three users gives two items.
    for (int i = 1; i < users.GetUserCount(); ++i) {
        const UserRecord* rec = users.GetUser(i);
        AddUserItem(*section, rec->m_id, rec->m_name);
    }
}

void LoadUserList(QVTree& tree, UserList& users)
{
    users.ResetUserList();
    XmlTree& root = RootForReading(tree);
    XmlTree* section = FindUserListSection(root);
    if (!section)
        return;
    int pos = 0;
    int16_t id = 0;
    // GetNextUserItem keeps its place in pos between calls. The id is read as a signed 16-bit
    // number and stored unsigned, so -1 becomes 65535.
    QString name;
    while (GetNextUserItem(*section, pos, id, name))
        users.AppendUser(static_cast<uint16_t>(id), name);
}

// --- Filters

void SaveToXml(QVTree& tree, FilterList& filters)
{
    XmlTree* section = AddFiltersSection(RootForWriting(tree));
    for (int row = 0; row < filters.GetRowCount(); ++row) {
        FilterItemData* data = nullptr;
        FilterTexts texts;
        filters.GetRow(row, data, texts);
        // A row without item data still needs a non-empty "Attr", because LoadFromXml rejects an
        // item that lacks one.
        const QString attr = data ? data->FormatAttrText() : QStringLiteral("0,0");
        // A row that matches a built-in filter is stored by its number alone. Its texts are
        // fetched from the built-in list again on loading, so its folders follow the computer that
        // loads the file. Other rows are stored with their name and texts.
        const int index = filters.FindBuiltInFilter(texts);
        if (index >= 0) {
            AddFilterItem(*section, QString::number(index), {}, attr);
        } else {
            XmlTreeItem* item = AddFilterItem(*section, {}, texts[FC_Name], attr);
            AddFilterFields(*item, texts);
        }
    }
}

void LoadFromXml(QVTree& tree, FilterList& filters)
{
    filters.DeleteAllRows();
    XmlTree& root = RootForReading(tree);
    XmlTree* section = FindFiltersSection(root);
    if (!section)
        return;
    for (const auto& element : *section) {
        // A wrong element or a missing "Attr" ends the whole load, whereas the cases skipped with
        // continue below lose just the one item. Rows appended before the exception stay in the
        // list.
        ThrowBadIndexIfFalse(IsItemNode(*element), "an element of \"Filters\" is not an \"Item\"");
        ThrowBadIndexIfFalse(!element->GetAttr(QStringLiteral("Attr")).isEmpty(), "a filter \"Item\" has no \"Attr\"");
        QString index, name, attr;
        if (ReadFilterItem(*element, index, name, attr) == 0)
            continue; // "Std" longer than two characters
        FilterTexts texts;
        if (index.isEmpty()) {
            texts[FC_Name] = name;
            if (const XmlTree* fields = element->SubTree()) {
                for (const auto& field : *fields) {
                    // The name is already set from the item's own attribute, so the search starts
                    // at the column after it. Elements with an unknown name are ignored, and of
                    // two with the same name the later one wins.
                    for (int col = FC_ApplyToFiles; col < FC_Count; ++col)
                        if (field->Name() == FilterColumnName(col))
                            texts[static_cast<size_t>(col)] = field->Body();
                }
            }
        } else {
            const int value = LeadingInt(index);
            // A 0 that does not come from the text "0" means no number.
            if (value != 0 || index == QStringLiteral("0"))
                filters.GetBuiltInFilter(value, texts);
        }
        if (texts[FC_Name].isEmpty())
            continue;
        auto data = std::make_unique<FilterItemData>();
        // Parsed only for rows that are kept, so a malformed "Attr" on a nameless item does not
        // stop the load.
        ThrowBadIndexIfFalse(data->ParseAttrText(attr), "a filter has a malformed \"Attr\"");
        filters.AppendRow(std::move(data), texts);
    }
}

// --- Trusted lists

void SaveTrustedPrograms(QVTree& tree, const TrustedLists& lists)
{
    WriteTrustedPrograms(RootForWriting(tree), lists.m_programs, lists.m_trustedNotListed != 0);
}

void LoadTrustedPrograms(QVTree& tree, TrustedLists& lists)
{
    // Cleared before reading, so that the setting of the previous configuration cannot carry over.
    lists.m_trustedNotListed = 0;
    ReadTrustedPrograms(RootForReading(tree), lists.m_programs, lists.m_trustedNotListed);
}

void SaveTrustedUsers(QVTree& tree, const TrustedLists& lists)
{
    WriteTrustedUsers(RootForWriting(tree), lists.m_users);
}

void LoadTrustedUsers(QVTree& tree, TrustedLists& lists)
{
    ReadTrustedUsers(RootForReading(tree), lists.m_users);
}
