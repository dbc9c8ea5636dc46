/*
 * Builds the callback that decides whether a working folder holds usable rule files. It gathers
 * the matching names first, requires the default file among them, then sizes, reads and parses one
 * file after another and stops at the first failure. The reason leaves through the optional error
 * string while the result is a plain bool. The folder is examined afresh on every call, so nothing
 * is remembered between checks.
 */
#include "model/RuleFileValidator.h"

#include "model/DataFilesBuild.h"
#include "model/RuleFile.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

namespace {
// A rule file holds at most the header, 65535 words of content and the end
// mark; anything larger is refused before it is read.
constexpr qint64 kMaxRuleFileBytes = (RULE_FILE_HEADER_WORDS + qint64(RULE_MAX_WORDS) + 1) * 2;

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

DriverSim::Validator MakeRuleFileValidator(const WinFs& fs)
{
    return [&fs](const QString& folder, QString* error) {
        if (folder.isEmpty())
            return Fail(error, QStringLiteral("no working folder"));
        QStringList files;
        const bool listed = fs.ForEachEntry(folder, [&](const QString&, const WinFindData& entry) {
            // A directory whose name happens to end in the extension is not a rule file and is
            // passed over.
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                entry.cFileName.endsWith(QLatin1String(DATA_FILE_EXTENSION), Qt::CaseInsensitive))
                files.append(entry.cFileName);
            return true;
        });
        if (!listed)
            return Fail(error, QStringLiteral("cannot read the working folder %1").arg(folder));
        if (!files.contains(QLatin1String(DEFAULT_DATA_FILE), Qt::CaseInsensitive))
            return Fail(error, QStringLiteral("%1 is missing").arg(QLatin1String(DEFAULT_DATA_FILE)));
        for (const QString& name : files) {
            const QString path = MakePath(folder, name);
            const std::optional<WinFindData> info = fs.GetFindData(path);
            // A file can vanish between the listing and this lookup, so a missing result fails the
            // check just as an excessive size does.
            if (!info || qint64(info->nFileSize) > kMaxRuleFileBytes)
                return Fail(error, QStringLiteral("%1: missing or too large").arg(name));
            const std::optional<QByteArray> bytes = fs.ReadFile(path, kMaxRuleFileBytes);
            if (!bytes)
                return Fail(error, QStringLiteral("%1: cannot be read").arg(name));
            QString why;
            if (!ReadRuleFile(*bytes, &why))
                return Fail(error, QStringLiteral("%1: %2").arg(name, why));
        }
        return true;
    };
}
