// The shader block registry: the blocks in registration order, and an index of their
// names.
#include "RegistryAccess.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace GlShaderMgr {
namespace {

// Type names by type code.
constexpr std::string_view shaderTypeNames[] = {"vertexshader", "fragmentshader",
                                                "geometryshader", "codeblock"};

std::vector<ShdrInfo> registry;  // blocks in registration order

// The index of names: open addressing over a table of a power of two slots, at most
// half of them used, each holding a block's position and the hash of its name, so that
// a lookup costs one hash and nearly always one comparison of names. Not a
// std::unordered_map: the node it allocates for every name, visited on lookups, makes a
// file of 100,000 small blocks load twice as slowly per byte as a file of ten large ones.
struct Slot {
    uint32_t hash;
    uint32_t position;  // kUnused in an unused slot
};
constexpr uint32_t kUnused = ~uint32_t{0};
std::vector<Slot> slots;

uint32_t HashOf(std::string_view name)
{
    return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

// The slot that holds the block called name, or else the unused slot where it belongs.
// The table must not be empty.
Slot& SlotOf(std::string_view name, uint32_t hash)
{
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.position == kUnused || (slot.hash == hash && registry[slot.position].name == name))
            return slot;
    }
}

// Doubles the table when one more block would fill more than half of it.
void MakeRoomForOneMore()
{
    if (2 * (registry.size() + 1) <= slots.size())
        return;
    std::vector<Slot> old(std::max<std::size_t>(16, 2 * slots.size()), Slot{0, kUnused});
    old.swap(slots);
    // Every name is known to be absent from the new table: no name needs to be read.
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.position == kUnused)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots[i].position != kUnused)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
}

// The type code of a type name as it is in the table, or kNoType.
constexpr int32_t kNoType = -1;
int32_t TypeCodeOf(std::string_view typeName)
{
    const auto type = std::find(std::begin(shaderTypeNames), std::end(shaderTypeNames), typeName);
    return type == std::end(shaderTypeNames) ? kNoType
                                             : static_cast<int32_t>(type - std::begin(shaderTypeNames));
}

// Appends a block of a known type, unless its name is taken.
bool AddBlock(int32_t typeCode, std::string_view blockName)
{
    // Room first: when memory runs out, the registry is left as it was.
    MakeRoomForOneMore();
    const uint32_t hash = HashOf(blockName);
    Slot& slot = SlotOf(blockName, hash);
    if (slot.position != kUnused) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `"
                  << blockName << "'." << std::endl;
        return false;
    }
    registry.push_back(ShdrInfo{typeCode, std::string(blockName), {}, 0});
    slot = Slot{hash, static_cast<uint32_t>(registry.size() - 1)};
    return true;
}

}  // namespace

bool AllocateShdrInfo(std::string& typeName, const std::string& blockName)
{
    // tolower() in the C locale, whatever locale the program has set.
    for (char& c : typeName) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    const int32_t typeCode = TypeCodeOf(typeName);
    if (typeCode == kNoType) {
        std::cerr << "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" << typeName
                  << "'." << std::endl;
        return false;
    }
    return AddBlock(typeCode, blockName);
}

bool RegisterBlock(std::string_view typeName, std::string_view blockName)
{
    // Shader files write type names in lower case: those need no copy to lower.
    const int32_t typeCode = TypeCodeOf(typeName);
    if (typeCode != kNoType)
        return AddBlock(typeCode, blockName);
    std::string lowered(typeName);
    return AllocateShdrInfo(lowered, std::string(blockName));
}

std::size_t FindShdrInfo(const std::string& name)
{
    if (slots.empty())
        return registry.size();
    const Slot& slot = SlotOf(name, HashOf(name));
    return slot.position == kUnused ? registry.size() : slot.position;
}

std::size_t NumShdrInfos()
{
    return registry.size();
}

const ShdrInfo& GetShdrInfo(std::size_t position)
{
    return MutableShdrInfo(position);
}

ShdrInfo& MutableShdrInfo(std::size_t position)
{
    assert(position < registry.size());
    return registry[position];
}

void ForgetAllBlocks()
{
    // The memory goes too, so that the next load starts as the first load of a run does.
    registry = {};
    slots = {};
}

}  // namespace GlShaderMgr
