/*
 * Converts folder lists to and from a block of 16-bit words and uses both directions to keep the
 * registry in step with where the unlock program has been placed. An update reads the old list,
 * sets aside the folders still wanted, removes the program from the others, places it in the
 * current ones and stores the outcome. The stored value is what one run passes on to the next.
 */
#include "model/UnlockList.h"

#include "model/RuleFile.h"
#include "platform/DriverSim.h"
#include "platform/RegKey.h"
#include "platform/WinPath.h"

QStringList ParseUnlockList(const QByteArray& value)
{
    QStringList out;
    // The division drops an odd last byte: a value of 7 bytes is read as 3 words.
    const qsizetype words = value.size() / 2;
    const auto* p = reinterpret_cast<const uint8_t*>(value.constData());
    auto word = [p](qsizetype i) { return char16_t(p[2 * i] | p[2 * i + 1] << 8); };
    qsizetype i = 0;
    if (words > 0 && word(0) == 0)
        ++i;
    while (i < words && out.size() < UNLOCK_LIST_MAX_ENTRIES) {
        const qsizetype start = i;
        while (i < words && word(i) != 0)
            ++i;
        if (i == start)
            break; // the empty string ends the list
        // An entry that is too long is skipped without ending the loop, and does not count towards
        // the entry limit.
        if (i - start <= RULE_MAX_NAME) {
            QString entry(i - start, Qt::Uninitialized);
            for (qsizetype k = start; k < i; ++k)
                entry[k - start] = QChar(word(k));
            out.append(entry);
        }
        ++i; // the 0 word
    }
    return out;
}

QByteArray MakeUnlockList(const QStringList& folders)
{
    // The list starts with the leading 0 word that ParseUnlockList skips; without folders the
    // result is just two 0 words.
    RuleWords words{0};
    for (const QString& f : folders) {
        PutChars(words, f);
        words.push_back(0);
    }
    words.push_back(0);
    return RuleWordsToBytes(words);
}

void UpdateUnlockProgramList(QStringList& networkLocked, UnlockProgramService& service, const void* owner)
{
    RegKey key(QString::fromLatin1(UNLOCK_LIST_KEY));
    const QString listName = QString::fromLatin1(UNLOCK_LIST_VALUE);
    const QString fileName = QString::fromLatin1(UNLOCK_FILE_VALUE);
    QStringList old;
    if (key.IsOpen()) {
        const QByteArray value = key.GetBinary(listName);
        if (value.size() > 2)
            old = ParseUnlockList(value);
    }
    for (const QString& path : networkLocked) {
        for (qsizetype i = 0; i < old.size(); ++i) {
            // Folders still wanted leave the old list, so they are not removed first. Only one
            // match is taken out per path; an equal second entry still leads to a removal, which
            // is why removals must run before placements.
            if (PathEquals(old[i], path)) {
                old.removeAt(i);
                break;
            }
        }
    }
    const QString unlockExe = service.GetUnlockExe();
    QStringList kept;
    for (const QString& folder : old)
        if (!service.DoUnlockExe(owner, folder, unlockExe, UnlockProgramService::Remove))
            kept.append(folder);
    QStringList placed;
    for (const QString& folder : networkLocked)
        if (service.DoUnlockExe(owner, folder, unlockExe, UnlockProgramService::Place))
            placed.append(folder);
    networkLocked.clear();
    if (placed.isEmpty() && kept.isEmpty()) {
        key.DeleteValue(listName);
        key.DeleteValue(fileName);
        return;
    }
    key.SetBinary(listName, MakeUnlockList(placed + kept));
    key.SetString(fileName, service.GetUnlockExe());
}
