// The tree a browser builds from an HTML text, measured by Gumbo, which tokenizes and builds the
// tree as the HTML standard says (comments that close at once, "=" where an attribute name
// starts, <style> inside svg and math as markup, formatting elements made again in each new
// paragraph). A hostile text can make Gumbo build millions of elements or nest thousands deep,
// and deep nesting costs it time that grows with the square of the depth; so Gumbo allocates
// through a budget that watches each element as it is put into the tree and leaves the parse,
// by a long jump out of the allocator, once the tree is beyond a bound. Everything Gumbo
// allocated is then freed by the budget, which keeps its blocks in a list of its own.
#include "PreviewLimits.h"

#include <gumbo.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace PreviewLimits {

namespace {

// Bytes Gumbo may hold at once: far above what a text within the size bound needs.
constexpr std::size_t kMaxLiveBytes = 256u * 1024 * 1024;
// Blocks of a node's size (nodes, and some of Gumbo's lists of the same size) made in all: a
// backstop beside the count of elements.
constexpr qsizetype kMaxNodeSizedBlocks = 8 * kMaxElements;

struct alignas(std::max_align_t) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    std::size_t size;
};

// A node's fields, read by copy: a block of a node's size need not be a node at all, and its type
// field may then hold any number.
std::uint32_t TypeOf(const void* block) {
    std::uint32_t type;
    std::memcpy(&type, static_cast<const char*>(block) + offsetof(GumboNode, type), sizeof type);
    return type;
}

bool IsHtmlHeadOrBody(const GumboNode* element) {
    const GumboElement& e = element->v.element;
    return e.tag_namespace == GUMBO_NAMESPACE_HTML &&
           (e.tag == GUMBO_TAG_HTML || e.tag == GUMBO_TAG_HEAD || e.tag == GUMBO_TAG_BODY);
}

bool IsElement(std::uint32_t type) { return type == GUMBO_NODE_ELEMENT || type == GUMBO_NODE_TEMPLATE; }

class Budget {
public:
    ~Budget() {
        while (m_blocks)
            Release(m_blocks);
    }

    static void* Allocate(void* self, std::size_t size) { return static_cast<Budget*>(self)->allocate(size); }
    static void Deallocate(void* self, void* block) { static_cast<Budget*>(self)->deallocate(block); }

    std::jmp_buf Escape;
    TreeSize Beyond;  // what the parse was left for

private:
    void* allocate(std::size_t size) {
        if (size == sizeof(GumboNode))
            WatchNodes();
        if (m_live + size > kMaxLiveBytes || (size == sizeof(GumboNode) && ++m_nodeSized > kMaxNodeSizedBlocks))
            Leave({0, kMaxElements + 1});
        auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!header)
            Leave({0, kMaxElements + 1});
        header->prev = nullptr;
        header->next = m_blocks;
        header->size = size;
        if (m_blocks)
            m_blocks->prev = header;
        m_blocks = header;
        m_live += size;
        void* block = header + 1;
        if (size == sizeof(GumboNode)) {
            if (!m_document)
                m_document = block;  // Gumbo's first node is the document
            m_pending.push_back({block, 0});
        }
        return block;
    }

    void deallocate(void* block) {
        if (!block)
            return;
        auto* header = static_cast<BlockHeader*>(block) - 1;
        if (header->size == sizeof(GumboNode)) {
            m_depths.erase(block);
            std::erase_if(m_pending, [&](const Pending& p) { return p.block == block; });
        }
        Release(header);
    }

    void Release(BlockHeader* header) {
        if (header->prev)
            header->prev->next = header->next;
        else
            m_blocks = header->next;
        if (header->next)
            header->next->prev = header->prev;
        m_live -= header->size;
        std::free(header);
    }

    // Gumbo puts a node into the tree soon after making it, sometimes after the next one. Each
    // new node-sized block is a candidate; once its parent is a node already known to be in the
    // tree and the parent lists it among its children, it is an element of the tree at one
    // level below its parent. A block that turns out to be no node is given up after a while.
    void WatchNodes() {
        constexpr int kGiveUpAfter = 32;
        for (std::size_t i = 0; i < m_pending.size();) {
            const Pending p = m_pending[i];
            const Placed placed = PlaceOf(p.block);
            if (placed == Placed::NotYet && p.tries < kGiveUpAfter) {
                ++m_pending[i++].tries;
                continue;
            }
            m_pending.erase(m_pending.begin() + std::ptrdiff_t(i));
        }
    }

    enum class Placed { NotYet, Done };

    Placed PlaceOf(const void* block) {
        if (block == m_document) {
            if (TypeOf(block) != GUMBO_NODE_DOCUMENT)
                return Placed::NotYet;
            m_depths[block] = 0;
            return Placed::Done;
        }
        if (!IsElement(TypeOf(block)))
            return TypeOf(block) <= GUMBO_NODE_TEMPLATE ? Placed::Done : Placed::NotYet;  // text: no depth of its own
        const auto* node = static_cast<const GumboNode*>(block);
        const auto parent = m_depths.find(node->parent);
        if (parent == m_depths.end())
            return Placed::NotYet;
        const auto* up = static_cast<const GumboNode*>(parent->first);
        const GumboVector& children = TypeOf(up) == GUMBO_NODE_DOCUMENT ? up->v.document.children : up->v.element.children;
        if (node->index_within_parent >= children.length || children.data[node->index_within_parent] != block)
            return Placed::NotYet;
        const int depth = parent->second + (IsHtmlHeadOrBody(node) ? 0 : 1);
        m_depths[block] = depth;
        ++m_elements;
        if (depth > kMaxNestingDepth)
            Leave({kMaxNestingDepth + 1, m_elements});
        if (m_elements > kMaxElements)
            Leave({depth, m_elements});
        return Placed::Done;
    }

    [[noreturn]] void Leave(TreeSize beyond) {
        Beyond = beyond;
        std::longjmp(Escape, 1);
    }

    struct Pending {
        const void* block;
        int tries;
    };
    BlockHeader* m_blocks = nullptr;
    std::size_t m_live = 0;
    qsizetype m_nodeSized = 0;
    qsizetype m_elements = 0;
    const void* m_document = nullptr;
    std::unordered_map<const void*, int> m_depths;  // elements in the tree (and the document): their depth
    std::vector<Pending> m_pending;
};

// The depth and number of the elements below `document`, walked without recursion.
TreeSize Walk(const GumboNode* document) {
    TreeSize size;
    std::vector<std::pair<const GumboNode*, int>> open{{document, 0}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT && child->type != GUMBO_NODE_TEMPLATE)
                continue;
            ++size.elements;
            const int below = depth + (IsHtmlHeadOrBody(child) ? 0 : 1);
            size.depth = std::max(size.depth, below);
            open.push_back({child, below});
        }
    }
    return size;
}

// Parses `utf8` within `budget`; false when the budget left the parse.
bool Parse(const QByteArray& utf8, Budget& budget, TreeSize& size) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &Budget::Allocate;
    options.deallocator = &Budget::Deallocate;
    options.userdata = &budget;
    options.max_errors = 0;  // each recorded error copies the whole stack of open elements
    if (setjmp(budget.Escape) != 0)
        return false;
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
    size = Walk(output->document);
    gumbo_destroy_output(&options, output);
    return true;
}

}  // namespace

TreeSize MeasureTree(QStringView html) {
    const QByteArray utf8 = html.toUtf8();
    Budget budget;
    TreeSize size;
    if (!Parse(utf8, budget, size))
        return budget.Beyond;
    return size;
}

}  // namespace PreviewLimits
