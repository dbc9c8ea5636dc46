#include "controls/ClipFormat.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

ClipFormat::ClipFormat(const QString& name) : m_format(QStringLiteral("application/x-qvanta-") + name) {}

ClipFormat::~ClipFormat()
{
    Close();
}

bool ClipFormat::IsAvailable() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(m_format);
}

void* ClipFormat::Open(QObject* /*owner*/, std::size_t size)
{
    Close();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (size == 0) {
        const QMimeData* data = clipboard->mimeData();
        if (!data || !data->hasFormat(m_format))
            return nullptr;
        m_block = data->data(m_format);
        m_writing = false;
        m_open = true;
        // Empty data still give a valid pointer: the format is there.
        return m_block.data();
    }
    if (size > kMaxBlockSize)
        throw std::bad_alloc();
    // The block is had before the clipboard is emptied, so a failure leaves
    // the user's clipboard alone.
    QByteArray block(static_cast<qsizetype>(size), '\0');
    if (static_cast<std::size_t>(block.size()) != size)
        throw std::bad_alloc();
    clipboard->clear();
    m_block = std::move(block);
    m_writing = true;
    m_open = true;
    return m_block.data();
}

bool ClipFormat::SetData()
{
    if (!m_open || !m_writing)
        return false;
    auto* data = new QMimeData;
    data->setData(m_format, m_block);
    QGuiApplication::clipboard()->setMimeData(data);
    m_block = QByteArray();
    m_writing = false;
    return true;
}

void ClipFormat::Close()
{
    m_block = QByteArray();
    m_writing = false;
    m_open = false;
}
