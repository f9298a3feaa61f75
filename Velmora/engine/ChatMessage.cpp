/*
 * Builds a message from sender and text; other fields keep their defaults.
 */
#include "engine/ChatMessage.h"

ChatMessage::ChatMessage(bool isUser, const QString& text)
    : text(text), m_isUser(isUser) {}
