// A loadable library without the discovery library's exports.
extern "C" int opc_ua_search_test_placeholder() {
    return 0;
}
