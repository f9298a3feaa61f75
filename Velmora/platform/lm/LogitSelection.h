#pragma once

#include <vector>

// Picking the best tokens from a model's logits, a vocabulary of about 150k values per token.
// In vector lanes, by blocks: this runs once per generated token.
namespace LogitSelection {

// Index of the first largest value; count must be at least 1.
int firstMaximum(const float* values, int count);

// Indices of the `wanted` largest values, largest first; of equal values the lower index
// comes first. Fewer when there are fewer values.
std::vector<int> largest(const float* values, int count, int wanted);

}
