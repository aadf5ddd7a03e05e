#pragma once
// Plain records to and from JSON text. A record lists its fields, in declaration
// order, in a Visit member:
//
//   struct AppDetail {
//     std::string app_id_android;
//     int frequency = 0;
//     template <class V> void Visit(V& v) { v("app_id_android", app_id_android); v("frequency", frequency); }
//   };
//
// Writing gives compact text with the properties in that order. Reading matches keys
// by name, ignores unknown keys and leaves missing ones as they were; text that is not
// JSON, or a value of the wrong type, makes the read fail (and `out` is left as it
// was). No exception leaves these functions.
#include <nlohmann/json.hpp>

#include <limits>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json {

using Value = nlohmann::ordered_json;

template <class T, class = void> struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(std::declval<T&>().Visit(std::declval<int&>()))>> : std::true_type {};

template <class T> Value ToValue(const T& v);
template <class T> bool FromValue(const Value& j, T& out);

namespace detail {
struct Writer {
  Value* object;
  template <class T> void operator()(const char* key, const T& field) { (*object)[key] = ToValue(field); }
};
struct Reader {
  const Value* object;
  bool ok = true;
  template <class T> void operator()(const char* key, T& field) {
    if (!ok) return;
    auto it = object->find(key);
    if (it == object->end()) return;
    if (!FromValue(*it, field)) ok = false;
  }
};
template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
} // namespace detail

template <class T> Value ToValue(const T& v) {
  if constexpr (detail::IsVector<T>::value) {
    Value arr = Value::array();
    for (const auto& e : v) arr.push_back(ToValue(e));
    return arr;
  } else if constexpr (std::is_same_v<T, std::string> || std::is_arithmetic_v<T>) {
    return Value(v);
  } else {
    Value obj = Value::object();
    detail::Writer w{&obj};
    const_cast<T&>(v).Visit(w); // Visit only reads through the writer
    return obj;
  }
}

template <class T> bool FromValue(const Value& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) return false;
    // Past the signed range a number is held unsigned: read as signed it would wrap
    // (18446744073709551615 would pass as -1).
    if (j.is_number_unsigned()) {
      const auto u = j.get<unsigned long long>();
      if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(u);
      return true;
    }
    const auto v = j.get<long long>();
    if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long long>(std::numeric_limits<T>::max()))
      return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = j.get<T>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  } else if constexpr (detail::IsVector<T>::value) {
    if (!j.is_array()) return false;
    T result;
    result.reserve(j.size());
    for (const auto& e : j) {
      typename T::value_type item{};
      if (!FromValue(e, item)) return false;
      result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  } else {
    if (!j.is_object()) return false;
    T copy = out;
    detail::Reader r{&j};
    copy.Visit(r);
    if (!r.ok) return false;
    out = std::move(copy);
    return true;
  }
}

// Compact JSON text of a record.
template <class T> std::string Write(const T& record) { return ToValue(record).dump(); }

// Parses `text` into `out`; false (out unchanged) when it is not the record's shape.
template <class T> bool Read(std::string_view text, T& out) {
  Value j = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return false;
  return FromValue(j, out);
}

} // namespace json
