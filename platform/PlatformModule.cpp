// The platform layer of namespace mavo::platform lives in this library.
