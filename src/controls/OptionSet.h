#pragma once

#include <cstdint>
#include <initializer_list>

namespace varnel {

// A set of the members of an enumeration, bit i for the member with ordinal i, as form
// resources write option sets.
template <typename E> class TOptionSet {
public:
    constexpr TOptionSet() = default;
    constexpr TOptionSet(std::initializer_list<E> members) {
        for (E member : members)
            bits_ |= Bit(member);
    }
    constexpr explicit TOptionSet(std::uint64_t bits) : bits_(bits) {}

    constexpr bool Contains(E member) const { return (bits_ & Bit(member)) != 0; }
    constexpr TOptionSet With(E member) const { return TOptionSet(bits_ | Bit(member)); }
    constexpr TOptionSet Without(E member) const { return TOptionSet(bits_ & ~Bit(member)); }
    constexpr std::uint64_t Bits() const { return bits_; }

    friend constexpr bool operator==(TOptionSet, TOptionSet) = default;

private:
    static constexpr std::uint64_t Bit(E member) {
        return std::uint64_t{1} << static_cast<int>(member);
    }

    std::uint64_t bits_ = 0;
};

} // namespace varnel
