// A loadable library without the reader module's exports.
extern "C" __attribute__((visibility("default"))) int notAReaderModule() { return 0; }
