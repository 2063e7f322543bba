#pragma once

#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorela {

// A map from int id to a value that iterates in insertion order. Setting an id that is present replaces the
// value in place (the id keeps its position); an id that was removed and set again goes to the end.
template <typename T>
class OrderedIdMap
{
public:
    using Entry = std::pair<int, T>;
    using const_iterator = typename std::list<Entry>::const_iterator;

    OrderedIdMap() = default;
    // The index holds iterators into the list: a moved list keeps them valid, a copied one would not.
    OrderedIdMap(const OrderedIdMap &) = delete;
    OrderedIdMap &operator=(const OrderedIdMap &) = delete;
    OrderedIdMap(OrderedIdMap &&) noexcept = default;
    OrderedIdMap &operator=(OrderedIdMap &&) noexcept = default;

    void set(int id, T value)
    {
        if (auto found = m_index.find(id); found != m_index.end()) {
            found->second->second = std::move(value);
            return;
        }
        m_entries.emplace_back(id, std::move(value));
        m_index.emplace(id, std::prev(m_entries.end()));
    }

    // True when the id was present.
    bool remove(int id)
    {
        auto found = m_index.find(id);
        if (found == m_index.end())
            return false;
        m_entries.erase(found->second);
        m_index.erase(found);
        return true;
    }

    const T *find(int id) const
    {
        auto found = m_index.find(id);
        return found == m_index.end() ? nullptr : &found->second->second;
    }
    bool contains(int id) const { return m_index.count(id) != 0; }

    void clear()
    {
        m_entries.clear();
        m_index.clear();
    }

    std::vector<int> ids() const
    {
        std::vector<int> result;
        result.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            result.push_back(entry.first);
        return result;
    }

    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

private:
    std::list<Entry> m_entries;
    std::unordered_map<int, typename std::list<Entry>::iterator> m_index;
};

} // namespace vorela
