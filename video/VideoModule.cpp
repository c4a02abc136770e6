// The video pipeline of namespace mavo::video lives in this library.
