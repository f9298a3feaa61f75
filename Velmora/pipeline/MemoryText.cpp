/*
 * Fetches the memory text of a set of windows on first use and keeps it in a reading that copies
 * share.
 */
#include "pipeline/MemoryText.h"

#include "memory/ContextStore.h"

MemoryText::MemoryText(QSet<QUuid> windowIDs) : m_reading(std::make_shared<Reading>(Reading{std::move(windowIDs), {}})) {}

MemoryText::MemoryText(QString text) : m_reading(std::make_shared<Reading>(Reading{{}, std::move(text)})) {}

QString MemoryText::text() const {
    // An empty text counts as read too, so it is not fetched again.
    if (!m_reading->text)
        m_reading->text = ContextStore::shared().contextText(m_reading->windowIDs);
    return *m_reading->text;
}
