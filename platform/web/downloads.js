// The page's side of the browser's downloads (downloads.cpp).
mergeInto(LibraryManager.library, {
    // Offers the finished file at `path` to the player as a download under its own name, once the
    // frame is shown: starting a download takes the page a few milliseconds.
    zephlitOfferDownload__deps: ["$FS"],
    zephlitOfferDownload: function (path) {
        const name = UTF8ToString(path);
        setTimeout(() => {
            const data = FS.readFile(name);
            const baseName = name.split("/").pop();
            const type = baseName.endsWith(".gif") ? "image/gif" : "image/png";
            const url = URL.createObjectURL(new Blob([data], { type: type }));
            const link = document.createElement("a");
            link.href = url;
            link.download = baseName;
            document.body.appendChild(link);
            link.click();
            link.remove();
            // The download has its own copy once it starts.
            setTimeout(() => URL.revokeObjectURL(url), 60000);
        }, 0);
    },
});
