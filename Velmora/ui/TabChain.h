#pragma once

#include <QList>

class QWidget;

// Tab order that follows the widget tree: a list whose rows are made again after a change
// would otherwise put them at the end of the window's chain, out of reach of the rows
// around them.
namespace TabChain {
// Chains the controls inside `root` in the order of the tree, children in their order.
void followTree(QWidget* root);
// Puts the controls inside `block`, in the order of its tree, after the last control
// inside `anchor`: a part made later then comes where it is laid out.
void placeAfter(QWidget* anchor, QWidget* block);
// Chains the controls inside `parts`, part after part, each in the order of its tree, where
// `owner` lies in the window's chain: after the nearest control before it outside it.
void placeInOwner(QWidget* owner, const QList<QWidget*>& parts);
}
