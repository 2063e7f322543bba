#pragma once

// The object type of the program's JSON values: entries kept in the order they were written (the box files and
// the service's records compare and write them in that order), with a hash index beside them once an object is
// large enough for a linear search to matter. Looking a key up, adding one and parsing an object of n members
// therefore cost O(1), O(1) and O(n) on average, where a plain ordered list costs O(n), O(n) and O(n^2).
//
// The index holds only positions into the entry list, so moving the entries (the list growing) never makes it
// stale; every change of the list goes through the members below, which keep it in step (or drop it).
#include "core/json_fwd.h"

#include <nlohmann/ordered_map.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorela {

template<class Key, class T, class IgnoredLess, class Allocator>
struct IndexedObject : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>
{
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
    using Container = typename Base::Container;
    using key_type = typename Base::key_type;
    using mapped_type = typename Base::mapped_type;
    using iterator = typename Base::iterator;
    using const_iterator = typename Base::const_iterator;
    using size_type = typename Base::size_type;
    using value_type = typename Base::value_type;
    using key_compare = typename Base::key_compare;

    // Objects smaller than this are searched in order: cheaper than hashing, and nothing to copy.
    static constexpr size_type kIndexFrom = 24;

    IndexedObject() noexcept(noexcept(Base())) = default;
    explicit IndexedObject(const Allocator &alloc) : Base(alloc) {}
    // A copy starts without an index: it is built again at the copy's first lookup past the threshold.
    IndexedObject(const IndexedObject &other) : Base(other) {}
    IndexedObject(IndexedObject &&) noexcept = default;
    IndexedObject &operator=(const IndexedObject &other)
    {
        if (this != &other) {
            Base::operator=(other);
            m_index.reset();
        }
        return *this;
    }
    IndexedObject &operator=(IndexedObject &&) noexcept = default;
    template<class It>
    IndexedObject(It first, It last, const Allocator &alloc = Allocator()) : Base(alloc)
    {
        insert(first, last);
    }
    IndexedObject(std::initializer_list<value_type> init, const Allocator &alloc = Allocator()) : Base(alloc)
    {
        insert(init.begin(), init.end());
    }

    // ---- lookups ----
    template<class K>
    iterator find(const K &key)
    {
        const size_type at = position(keyView(key));
        return at == npos ? Container::end() : Container::begin() + std::ptrdiff_t(at);
    }
    template<class K>
    const_iterator find(const K &key) const
    {
        const size_type at = position(keyView(key));
        return at == npos ? Container::end() : Container::begin() + std::ptrdiff_t(at);
    }
    template<class K>
    size_type count(const K &key) const
    {
        return position(keyView(key)) == npos ? 0 : 1;
    }
    template<class K>
    T &at(const K &key)
    {
        const auto it = find(key);
        if (it == Container::end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template<class K>
    const T &at(const K &key) const
    {
        const auto it = find(key);
        if (it == Container::end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template<class K>
    T &operator[](K &&key)
    {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template<class K>
    const T &operator[](const K &key) const
    {
        return at(key);
    }

    // ---- changes ----
    template<class K>
    std::pair<iterator, bool> emplace(K &&key, T &&value)
    {
        if (const size_type at = position(keyView(key)); at != npos)
            return {Container::begin() + std::ptrdiff_t(at), false};
        Container::emplace_back(std::forward<K>(key), std::forward<T>(value));
        noteAdded();
        return {std::prev(Container::end()), true};
    }
    std::pair<iterator, bool> insert(value_type &&value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type &value)
    {
        if (const size_type at = position(keyView(value.first)); at != npos)
            return {Container::begin() + std::ptrdiff_t(at), false};
        Container::push_back(value);
        noteAdded();
        return {std::prev(Container::end()), true};
    }
    template<typename InputIt, typename = typename Base::template require_input_iter<InputIt>>
    void insert(InputIt first, InputIt last)
    {
        for (auto it = first; it != last; ++it)
            insert(*it);
    }

    template<class K, std::enable_if_t<!std::is_convertible_v<const K &, const_iterator>, int> = 0>
    size_type erase(const K &key)
    {
        const size_type at = position(keyView(key));
        if (at == npos)
            return 0;
        erase(Container::begin() + std::ptrdiff_t(at));
        return 1;
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    iterator erase(iterator first, iterator last)
    {
        const auto offset = std::distance(Container::begin(), first);
        Base::erase(first, last);
        m_index.reset(); // rebuilt at the next lookup; erasing moved every later entry anyway
        return Container::begin() + offset;
    }
    void clear() noexcept
    {
        Container::clear();
        m_index.reset();
    }
    void swap(IndexedObject &other) noexcept
    {
        Container::swap(other);
        m_index.swap(other.m_index);
    }

    bool operator==(const IndexedObject &other) const
    {
        return static_cast<const Container &>(*this) == static_cast<const Container &>(other);
    }

private:
    static constexpr size_type npos = size_type(-1);
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    template<class K>
    static std::string_view keyView(const K &key)
    {
        return std::string_view(key);
    }
    std::string_view keyAt(size_type i) const { return std::string_view(Container::operator[](i).first); }
    static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

    size_type position(std::string_view key) const
    {
        const size_type n = Container::size();
        if (n < kIndexFrom) {
            for (size_type i = 0; i < n; ++i)
                if (keyAt(i) == key)
                    return i;
            return npos;
        }
        if (!m_index || m_index->size() < 2 * n)
            rebuild();
        const std::vector<std::uint32_t> &table = *m_index;
        const std::size_t mask = table.size() - 1;
        for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t at = table[slot];
            if (at == kEmpty)
                return npos;
            if (keyAt(at) == key)
                return at;
        }
    }

    // Called after one entry was appended at the end.
    void noteAdded()
    {
        const size_type n = Container::size();
        if (n < kIndexFrom || !m_index || m_index->size() < 2 * n) {
            m_index.reset(); // built (or grown) when next asked
            return;
        }
        place(std::uint32_t(n - 1));
    }

    void place(std::uint32_t at) const
    {
        std::vector<std::uint32_t> &table = *m_index;
        const std::size_t mask = table.size() - 1;
        std::size_t slot = hashOf(keyAt(at)) & mask;
        while (table[slot] != kEmpty)
            slot = (slot + 1) & mask;
        table[slot] = at;
    }

    void rebuild() const
    {
        const size_type n = Container::size();
        std::size_t capacity = 64;
        while (capacity < 4 * n)
            capacity *= 2;
        if (!m_index)
            m_index = std::make_unique<std::vector<std::uint32_t>>();
        m_index->assign(capacity, kEmpty);
        for (size_type i = 0; i < n; ++i)
            place(std::uint32_t(i));
    }

    // Open addressing: positions of entries, kept at most half full; none while the object is small. Held by a
    // pointer so that the many small maps of the records stay nearly as small as the library's own: a parse
    // allocates one per map, and their size shows in its time.
    mutable std::unique_ptr<std::vector<std::uint32_t>> m_index;
};

} // namespace vorela
