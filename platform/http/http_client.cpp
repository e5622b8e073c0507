/*
 * Fetches text over HTTP with a curl multi handle that is moved on without blocking. FetchText
 * either queues a refusal or sets up a Transfer and adds its easy handle to the multi handle; Pump
 * then completes the refusals, drops abandoned transfers, lets curl work and passes the finished
 * ones to Finish. Write collects the body while curl works. A Transfer whose easy pointer is null
 * is done with, and Pump erases it at its end.
 */
#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

namespace arena::http {

namespace {

void GlobalInit() {
    // curl's global set-up is for the whole process, so several clients share this one call.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool HasWebScheme(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

long Millis(double seconds) {
    // curl takes a time-out of 0 as its default or as no limit, so 0 is not passed on for these
    // values.
    if (!(seconds > 0.0)) return 1;  // NaN and non-positive: the shortest wait, not none
    // Rounds to the nearest millisecond, 2.5 giving 2500. The cap of one day keeps the result
    // within a 32-bit long.
    return seconds > 86400.0 ? 86400L * 1000 : static_cast<long>(seconds * 1000.0 + 0.5);
}

}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        CURL* easy = nullptr;
        AsyncResult<FetchResult> result;
        std::string body;
        std::size_t maxBody = 0;
        bool tooBig = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    // Refused before any transfer started; completed on the next pump.
    std::vector<std::pair<AsyncResult<FetchResult>, std::string>> refused;

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        std::size_t n = size * count;
        // Checked before appending, so body never grows past maxBody. curl reports the short count
        // only as a write error; tooBig lets Finish give the real reason.
        if (t->body.size() + n > t->maxBody) {
            t->tooBig = true;
            return 0;  // stops the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    void Remove(Transfer& t) {
        // An easy handle has to leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    void Finish(Transfer& t, CURLcode code) {
        FetchResult r;
        long status = 0;
        // Read while the easy handle still exists, as Remove below frees it. The status stays 0
        // when no response came.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
        if (code == CURLE_OK) {
            r.ok = true;
            r.body = std::move(t.body);
        } else if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = "the body is larger than " + std::to_string(t.maxBody) + " bytes";
        } else if (code == CURLE_HTTP_RETURNED_ERROR) {
            r.error = "error status " + std::to_string(status);
        } else {
            // The error buffer holds the more detailed message when curl filled it in; otherwise
            // the general text for the code is used.
            r.error = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
        }
        Remove(t);
        t.result.Complete(std::move(r));
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The easy handles go first, then the multi handle they were added to. Results still pending
    // are not completed here.
    for (auto& t : impl_->transfers)
        if (t->easy) impl_->Remove(*t);
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

AsyncResult<FetchResult> HttpClient::FetchText(std::string_view url, const FetchOptions& options) {
    AsyncResult<FetchResult> result;
    std::string address(url);
    // curl reads the address as a C string and would stop at an embedded NUL, so such an address
    // is refused rather than cut short.
    if (!HasWebScheme(address) || address.find('\0') != std::string::npos) {
        impl_->refused.emplace_back(result, "only http and https addresses are fetched");
        return result;
    }
    CURL* easy = impl_->multi ? curl_easy_init() : nullptr;
    if (!easy) {
        impl_->refused.emplace_back(result, "the HTTP client could not start a transfer");
        return result;
    }
    // On the heap because curl keeps pointers to the Transfer and its error buffer, which must
    // stay put when the transfers vector grows or is compacted.
    auto t = std::make_unique<Impl::Transfer>();
    t->easy = easy;
    t->result = result;
    t->maxBody = options.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The scheme check above sees only the first address; this holds redirects to the same two
    // schemes.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(options.totalTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // This stops a body early when its size is announced; Write enforces the limit for the rest.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "arena");
    if (curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        impl_->refused.emplace_back(result, "the HTTP client could not start a transfer");
        return result;
    }
    impl_->transfers.push_back(std::move(t));
    return result;
}

std::size_t HttpClient::InFlight() const {
    // Refused fetches are not counted, as they never became transfers.
    return impl_->transfers.size();
}

void HttpClient::Pump() {
    Impl& m = *impl_;
    if (!m.refused.empty()) {
        // Taken out of the member first, so a refusal queued while these complete waits for the
        // next pump and does not change the vector being walked.
        auto refused = std::move(m.refused);
        m.refused.clear();
        for (auto& [result, why] : refused) result.Complete(FetchResult{false, 0, {}, why});
    }
    if (m.transfers.empty()) return;

    // Nobody waits for these any more: the routine that asked was stopped.
    for (auto& t : m.transfers)
        if (t->easy && t->result.SharedState().use_count() == 1) m.Remove(*t);

    int running = 0;
    curl_multi_perform(m.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Impl::Transfer* t = nullptr;
        // CURLINFO_PRIVATE gives back the Transfer pointer that FetchText stored on the handle.
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The result code is passed by value because msg is no longer valid once Finish removes
        // the handle.
        if (t && t->easy) m.Finish(*t, msg->data.result);
    }
    // Erased only after the message loop, for both the finished transfers and those dropped above.
    std::erase_if(m.transfers, [](const auto& t) { return t->easy == nullptr; });
}

}  // namespace arena::http
