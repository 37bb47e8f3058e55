/*
 * Holds either a value or an error in one object, so that a function can return both outcomes by
 * value. A failure is written as an unexpected wrapper, which converts implicitly into an expected
 * of whatever value type the function returns. The general template keeps the two sides in a
 * variant, while the void specialization has no value to store and keeps an error beside a flag.
 * Test has_value before reading either side.
 */
#pragma once
// A minimal stand-in for std::expected, used only by compilers whose standard
// library does not offer it to them (clang 14 over libstdc++ 12, which builds the
// fuzz targets). It covers exactly what the project uses.

#include <type_traits>
#include <utility>
#include <variant>

namespace kestrune::detail {

template <class E>
class unexpected {
public:
    explicit unexpected(E e) : error_(std::move(e)) {}
    const E& error() const& { return error_; }
    E& error() & { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_;
};

template <class T, class E>
class expected {
public:
    using value_type = T;
    using error_type = E;

    expected() requires std::is_default_constructible_v<T> : v_(std::in_place_index<0>) {}
    // The two exclusions leave copies to the copy constructor and wrapped errors to the converting
    // constructor below, even when T could be built from those types.
    template <class U = T>
    requires std::is_constructible_v<T, U&&> &&
        (!std::is_same_v<std::decay_t<U>, expected>)&&(!std::is_same_v<std::decay_t<U>, unexpected<E>>)expected(U&& v)
        : v_(std::in_place_index<0>, std::forward<U>(v)) {}
    template <class G>
    expected(unexpected<G> u) : v_(std::in_place_index<1>, std::move(u).error()) {}

    bool has_value() const { return v_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    // On an object holding an error this throws std::bad_variant_access, and so do the dereference
    // operators built on it.
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    E& error() & { return std::get<1>(v_); }
    const E& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }
    template <class U>
    T value_or(U&& u) const& {
        return has_value() ? value() : static_cast<T>(std::forward<U>(u));
    }

private:
    // Alternatives are chosen by index, not by type, so T and E may be the same type.
    std::variant<T, E> v_;
};

template <class E>
class expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    expected() = default;
    template <class G>
    expected(unexpected<G> u) : error_(std::move(u).error()), has_error_(true) {}

    bool has_value() const { return !has_error_; }
    explicit operator bool() const { return has_value(); }
    void value() const {}
    void operator*() const {}
    E& error() & { return error_; }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    // Value-initialized even on success, so E must be default constructible here, and error() then
    // gives that default instead of throwing.
    E error_{};
    bool has_error_ = false;
};

}  // namespace kestrune::detail
