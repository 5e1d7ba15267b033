#pragma once

#include <memory>

// The public option and result classes keep their fields behind one pointer, so that fields
// may be added without changing the classes' size or layout. A default-made or moved-from
// object has no fields of its own yet and reads as the defaults; the first setter makes them.

namespace glyphor {

template <typename Fields>
const Fields& fieldsOf(const std::unique_ptr<Fields>& fields) {
    static const Fields defaults;
    return fields ? *fields : defaults;
}

template <typename Fields>
Fields& ownFieldsOf(std::unique_ptr<Fields>& fields) {
    if (!fields) {
        fields = std::make_unique<Fields>();
    }
    return *fields;
}

template <typename Fields>
std::unique_ptr<Fields> copyOf(const std::unique_ptr<Fields>& fields) {
    return fields ? std::make_unique<Fields>(*fields) : nullptr;
}

}  // namespace glyphor

// The special members of a class with hidden fields `impl_`.
#define GLYPHOR_HIDDEN_FIELDS(Type)                               \
    Type::Type() noexcept = default;                              \
    Type::Type(const Type& other) : impl_(copyOf(other.impl_)) {} \
    Type::Type(Type&& other) noexcept = default;                  \
    Type& Type::operator=(const Type& other) {                    \
        if (this != &other) {                                     \
            impl_ = copyOf(other.impl_);                          \
        }                                                         \
        return *this;                                             \
    }                                                             \
    Type& Type::operator=(Type&& other) noexcept = default;       \
    Type::~Type() = default;

// A getter and a setter of one hidden field.
#define GLYPHOR_FIELD(Type, Value, getter, setter, field) \
    Value Type::getter() const {                          \
        return fieldsOf(impl_).field;                     \
    }                                                     \
    Type& Type::setter(Value value) {                     \
        ownFieldsOf(impl_).field = value;                 \
        return *this;                                     \
    }

// The same for a field passed by value and moved in, read by reference.
#define GLYPHOR_MOVED_FIELD(Type, Value, getter, setter, field) \
    const Value& Type::getter() const {                         \
        return fieldsOf(impl_).field;                           \
    }                                                           \
    Type& Type::setter(Value value) {                           \
        ownFieldsOf(impl_).field = std::move(value);            \
        return *this;                                           \
    }
