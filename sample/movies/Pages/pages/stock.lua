-- The stock page: asks for new quotes when it is shown and, each time the
-- stock service announces a fetch through "KSTLStockKey", writes both lists
-- on the error stream, one line a quote
-- ("stock market|personal INDEX NAME|NOW|CHANGE|YESTERDAY").
require "machine_status_svc"
require "KSTL_deep_svc"

local clip = ...
local status = MachineStatus()
local stock = KSTLStock_Instance()

local function report(kind, label)
  local index = 0
  local info = stock:GetStockInfo(kind, index)
  while info ~= nil do
    io.stderr:write(string.format("stock %s %d %s|%s|%s|%s\n", label, index, info:GetName(), info:GetPriceNow(),
                                  info:GetPriceFlu(), info:GetPriceYes()))
    index = index + 1
    info = stock:GetStockInfo(kind, index)
  end
end

local function fetched()
  report(KSTLStock_MARKET, "market")
  report(KSTLStock_PERSONAL, "personal")
end
status.KSTLStockKey.OnValueChanged:Connect(fetched)

-- The stock key is watched for as long as the listener is there: it leaves
-- with the page, or every showing would write every fetch again.
local request = _request
request.NavigateOutTo:Connect(function()
  status.KSTLStockKey.OnValueChanged:Disconnect(fetched)
  request:NavigateComplete()
end)

function clip:OnReady()
  stock:FetchStockInfo()
end
