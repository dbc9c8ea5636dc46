// Reading the configuration tree from arbitrary bytes: no crash, no leak, and a
// tree that was read writes back to a text that reads to the same tree.
#include "FuzzCommon.h"

#include "platform/XmlTree.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckSame(const XmlTree* a, const XmlTree* b)
{
    const int n = a ? a->Count() : 0;
    Check(n == (b ? b->Count() : 0));
    for (int i = 0; i < n; ++i) {
        const XmlTreeItem* x = a->At(i);
        const XmlTreeItem* y = b->At(i);
        Check(x->Name() == y->Name());
        Check(x->Body() == y->Body());
        Check(x->Attrs() == y->Attrs());
        CheckSame(x->SubTree(), y->SubTree());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    XmlTree tree;
    QString error;
    if (!ReadTreeFromBuffer(tree, input, &error)) {
        Check(tree.Count() == 0 && !error.isEmpty());
        return 0;
    }
    Check(tree.Count() > 0);
    const QByteArray text = WriteTreeToBuffer(tree);
    XmlTree back;
    Check(ReadTreeFromBuffer(back, text, &error));
    CheckSame(&tree, &back);
    // Writing is deterministic: the second text is the first.
    Check(WriteTreeToBuffer(back) == text);
    return 0;
}
