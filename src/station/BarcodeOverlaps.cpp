/*
 * Finds overlapping barcode masks as they are added, using one character tree per mask length
 * whose nodes link by first-child and next-sibling indices. add() first walks the tree with
 * collect() to gather the owners of every earlier mask that matches position by position, and
 * records a pair for each. It then inserts the mask's own path and makes the caller its owner. Two
 * characters match when they are equal or either one is a wildcard. m_found is reused as scratch
 * from one call to the next.
 */
#include "station/BarcodeOverlaps.h"

#include <algorithm>

namespace {

bool isWildcard(char16_t c)
{
    return c == u'_' || c == u'?';
}

} // namespace

BarcodeOverlaps::BarcodeOverlaps() = default;
BarcodeOverlaps::~BarcodeOverlaps() = default;

BarcodeOverlaps::Tree& BarcodeOverlaps::treeFor(qsizetype length)
{
    for (Tree& tree : m_trees) {
        if (tree.length == length)
            return tree;
    }
    // A new length gets a tree holding only the root. Adding it can reallocate m_trees, so a
    // reference returned earlier is only good until the next new length.
    m_trees.push_back(Tree{length, {Node{}}});
    return m_trees.back();
}

void BarcodeOverlaps::collect(const Tree& tree, int node, const QChar* mask, qsizetype depth,
                              std::vector<int>& found) const
{
    // At the mask's full length every character has matched; a node reached here has an owner only
    // if an earlier mask ended at it.
    if (depth == tree.length) {
        if (tree.nodes[size_t(node)].owner >= 0)
            found.push_back(tree.nodes[size_t(node)].owner);
        return;
    }
    const char16_t c = mask[depth].unicode();
    // A wildcard in the new mask follows every branch, and a wildcard stored in the tree matches
    // any character, so 'A?C' and 'AB_' overlap.
    const bool any = isWildcard(c);
    for (int child = tree.nodes[size_t(node)].firstChild; child >= 0; child = tree.nodes[size_t(child)].nextSibling) {
        const char16_t k = tree.nodes[size_t(child)].character;
        if (any || k == c || isWildcard(k))
            collect(tree, child, mask, depth + 1, found);
    }
}

void BarcodeOverlaps::add(const QString& family, const QString& model, const QString& mask)
{
    Tree& tree = treeFor(mask.size());
    const QChar* text = mask.constData();

    m_found.clear();
    collect(tree, 0, text, 0, m_found);
    // In the order of the earlier masks' texts.
    std::sort(m_found.begin(), m_found.end(),
              [this](int a, int b) { return m_owners[size_t(a)].mask < m_owners[size_t(b)].mask; });
    // An identical earlier mask is found too, so adding a mask again pairs it with its previous
    // owner.
    for (int owner : m_found)
        m_pairs.push_back(Pair{m_owners[size_t(owner)], Owner{family, model, mask}});

    // The mask's path, made where missing; its end names the new owner.
    int node = 0;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const char16_t c = text[i].unicode();
        int child = tree.nodes[size_t(node)].firstChild;
        while (child >= 0 && tree.nodes[size_t(child)].character != c)
            child = tree.nodes[size_t(child)].nextSibling;
        if (child < 0) {
            Node added;
            added.character = c;
            added.nextSibling = tree.nodes[size_t(node)].firstChild;
            child = int(tree.nodes.size());
            tree.nodes.push_back(added);
            tree.nodes[size_t(node)].firstChild = child;
        }
        node = child;
    }
    int& owner = tree.nodes[size_t(node)].owner;
    // A mask that is already owned keeps its index and takes the new owner, so later masks pair
    // only with the model that read it last.
    if (owner < 0) {
        owner = int(m_owners.size());
        m_owners.push_back(Owner{family, model, mask});
    } else {
        m_owners[size_t(owner)] = Owner{family, model, mask};
    }
}

QString BarcodeOverlaps::describe(const std::vector<Pair>& pairs)
{
    QStringList lines;
    for (const Pair& pair : pairs) {
        lines << QStringLiteral("  %1/%2: '%3'\n  %4/%5: '%6'")
                     .arg(pair.earlier.family, pair.earlier.model, pair.earlier.mask, pair.later.family,
                          pair.later.model, pair.later.mask);
    }
    return lines.join(QStringLiteral("\n\n"));
}
