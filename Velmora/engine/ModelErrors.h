#pragma once

#include <exception>

// Tells the model's failures apart by kind, never by message text.
namespace ModelErrors {
// The model declined the content; the caller may retry on the permissive model.
bool isGuardrail(const std::exception& error);
// The conversation no longer fits the model's context; the caller may retry condensed.
bool isContextOverflow(const std::exception& error);
}
