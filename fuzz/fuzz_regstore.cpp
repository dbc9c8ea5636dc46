// Reading a registry hive file from arbitrary bytes: no crash, no leak, a
// refused file leaves an empty hive, and a hive that was read writes back to
// bytes that read to the same hive (and write to the same bytes again).
#include "FuzzCommon.h"

#include "platform/RegStore.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool Empty(const RegNode& node)
{
    return node.name.isEmpty() && node.values.empty() && node.valueIndex.isEmpty() && node.keys.empty();
}

// The lookups agree with what the node holds.
void CheckIndexes(const RegNode& node)
{
    Check(size_t(node.valueIndex.size()) == node.values.size());
    for (size_t i = 0; i < node.values.size(); ++i)
        Check(node.FindValue(node.values[i].name) == &node.values[i]);
    for (const auto& [folded, child] : node.keys) {
        Check(child && folded == RegStore::Fold(child->name));
        Check(!child->name.isEmpty() && child->name.size() <= RegStore::kMaxKeyNameLength);
        CheckIndexes(*child);
    }
}

void CheckSame(const RegNode& a, const RegNode& b)
{
    Check(a.name == b.name);
    Check(a.values.size() == b.values.size());
    for (size_t i = 0; i < a.values.size(); ++i) {
        const RegValue& x = a.values[i];
        const RegValue& y = b.values[i];
        Check(x.name == y.name && x.type == y.type);
        switch (x.type) {
        case REG_DWORD:
            Check(x.dword == y.dword);
            break;
        case REG_SZ:
            Check(x.text == y.text);
            break;
        default:
            Check(x.bytes == y.bytes);
            break;
        }
    }
    Check(a.keys.size() == b.keys.size());
    for (auto i = a.keys.begin(), j = b.keys.begin(); i != a.keys.end(); ++i, ++j) {
        Check(i->first == j->first);
        CheckSame(*i->second, *j->second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RegNode root;
    if (!RegStore::ParseHive(input, root)) {
        Check(Empty(root));
        return 0;
    }
    CheckIndexes(root);
    const QByteArray text = RegStore::HiveBytes(QStringLiteral("HKCU"), root);
    RegNode back;
    Check(RegStore::ParseHive(text, back));
    CheckSame(root, back);
    Check(RegStore::HiveBytes(QStringLiteral("HKCU"), back) == text);
    return 0;
}
