#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The overlapping model masks of a station, found as the masks are read one after the
// other. Each mask read is compared with every distinct mask read before it (the one that
// owns it is the model that read it last); an overlapping pair names the earlier mask
// first, and the pairs of one mask come in the order of the earlier masks' texts.
//
// Two masks overlap only when they have the same length, so the masks are kept in one
// character tree per length, and a mask is compared only with the branches its characters
// (or the wildcards '?' and '_' on either side) lead into: on a station of thousands of
// models with a common scheme that is a few branches per mask instead of every other mask.
class BarcodeOverlaps
{
public:
    struct Owner
    {
        QString family;
        QString model;
        QString mask;
    };
    struct Pair
    {
        Owner earlier;
        Owner later;
    };

    BarcodeOverlaps();
    ~BarcodeOverlaps();
    BarcodeOverlaps(const BarcodeOverlaps&) = delete;
    BarcodeOverlaps& operator=(const BarcodeOverlaps&) = delete;

    // One model's mask, in reading order: its pairs with the masks read before it are
    // appended to pairs(), then the model becomes the owner of its mask.
    void add(const QString& family, const QString& model, const QString& mask);
    const std::vector<Pair>& pairs() const { return m_pairs; }

    // The pairs as the warning lists them: each pair in two indented lines
    // ("  family/model: 'mask'"), the pairs apart by an empty line.
    static QString describe(const std::vector<Pair>& pairs);

private:
    struct Node
    {
        char16_t character = 0;
        int firstChild = -1;
        int nextSibling = -1;
        int owner = -1; // at the depth of the mask's length: the index into m_owners
    };
    struct Tree
    {
        qsizetype length = 0;
        std::vector<Node> nodes; // nodes[0] is the root
    };

    Tree& treeFor(qsizetype length);
    void collect(const Tree& tree, int node, const QChar* mask, qsizetype depth, std::vector<int>& found) const;

    std::vector<Tree> m_trees;
    std::vector<Owner> m_owners;
    std::vector<Pair> m_pairs;
    std::vector<int> m_found; // scratch of add()
};
